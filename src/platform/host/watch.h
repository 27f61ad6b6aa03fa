// What the host sees of the show, told to watchers beside it (the state
// model): the cues it names, its mouse polls, key tests and reads, its delays
// and the cursor. A watcher only looks: it must not call back into the host,
// change game state or charge time. Things beside the show (a state stream,
// the operator's window) are made once the host exists, by the maker the
// program installs before it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/host.h"

union SDL_Event;

namespace tahlos {

class HostBase;
struct Settings;

class HostWatcher {
 public:
  virtual ~HostWatcher() = default;
  virtual void Cued(uint32_t /*ms*/, std::string_view /*path*/) {}
  virtual void MousePolled(uint32_t /*ms*/, const MouseState& /*state*/) {}
  virtual void KeyTested(uint32_t /*ms*/, bool /*waiting*/) {}
  virtual void KeyRead(uint32_t /*ms*/, uint8_t /*code*/) {}
  // A delay of this many ms begins.
  virtual void Delaying(uint32_t /*ms*/, uint32_t /*delay_ms*/) {}
  virtual void CursorShown(uint32_t /*ms*/, bool /*shown*/) {}
  // The screen shows what has been drawn up to now: the window has presented
  // a frame; headless, time passes over the picture as it stands.
  virtual void Presented(uint32_t /*ms*/) {}
};

// A second window served by the window host: it is opened after the show's
// window, gets the events of its own window id, and draws when Frame asks.
// Headless it draws off screen, for its screenshots only.
// Where a side window opens: a rectangle of the desktop, frame included,
// or hidden (behind the show, until it is brought back).
struct SidePlace {
  int x = 0, y = 0, w = 0, h = 0;
  bool hidden = false;
};

class SideWindow {
 public:
  virtual ~SideWindow() = default;
  // Opens there (or off screen); false (and why) when it cannot.
  virtual bool Open(const SidePlace& place, std::string& why) = 0;
  virtual bool OpenOffscreen(std::string& why) = 0;
  // Its picture as it stands at the clock time ms, as a PNG file.
  virtual bool Shot(const std::string& path, uint32_t ms, std::string& why) = 0;
  virtual uint32_t WindowId() const = 0;
  // An event of this window, which happened at the clock time at_ms. A
  // button press on one of its own controls is taken here (true); otherwise
  // the host treats it as the show's button.
  virtual bool Handle(const SDL_Event& e, uint32_t at_ms, HostBase& host) = 0;
  // Redraws if it is time (at most 30 times a second) and something changed.
  virtual void Frame(uint32_t ms) = 0;
  // Shows it again, over the others: closed, hidden or minimised before.
  virtual void BringBack() = 0;
};

using BesideMaker = void (*)(HostBase& host, const Settings& settings);
// Set by the program before the host is made; MakeHost calls it.
void SetBesideMaker(BesideMaker maker);
BesideMaker GetBesideMaker();

}  // namespace tahlos
