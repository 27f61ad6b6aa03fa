// The SDL2 window host: the framebuffer in a window (put up by ScreenOutput),
// real time, input from the window's events. The pure parts of its
// translation (window_keys.cpp) and of its choice of display
// (window_display.cpp) are declared here so they can be checked without a
// display.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"
#include "platform/input/pc_key.h"
#include "platform/runtime/settings.h"

namespace tahlos {

std::unique_ptr<Host> MakeWindowHost(const Settings& settings);

// The PC key a key-down event puts into the key buffer: control keys,
// Ctrl+letter, and the extended keys (character 0, the scan code): Alt+letter,
// Alt with the number row, the keypad's arrows and editing keys with NumLock
// off. None when the key gives a character through text input or means
// nothing (Ctrl+digit). Takes SDL's scancode, keycode and modifier state.
std::optional<PcKey> PcKeyFromKeyDown(int scancode, int32_t keycode, uint16_t mods);
// The mouse button a presentation clicker's key stands for (PageDown and
// Right: the right button; PageUp and Left: the left one), or 0. The window
// presses and releases it with the key instead of typing the key.
int ClickerButton(int scancode);
// The PC key of a typed character (code page 852).
PcKey PcKeyFromChar(uint8_t c);
// Whether Alt or Ctrl make another key of a key (AltGr types characters;
// they come as text input).
bool ModifiesKeys(uint16_t mods);

// Whether a video driver shows a window. The offscreen and dummy drivers
// only count when SDL_VIDEODRIVER named them: SDL falls back to them on its
// own when no display is reachable.
bool VideoDriverShowsWindow(std::string_view driver, std::string_view requested);

// The whole-number scale that fits a 640x480 picture into the given bounds,
// at least 1.
int FittingScale(int bounds_w, int bounds_h);

// The display the show goes to: the one asked for (0 first), the last when
// none is asked for or the one asked for is not there.
int ShowDisplay(std::optional<int> asked, int displays);
// The one line refusing a display asked for that is not there; empty when
// it is there or none was asked for.
std::string ShowDisplayRefusal(std::optional<int> asked, int displays);
// The operator's window's display: the first one the show does not use; the
// show's own when there is only one.
int OperatorDisplay(int show_display, int displays);

// A rectangle of the desktop.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int Right() const { return x + w; }
  bool operator==(const Box&) const = default;
};
// Where the operator's window goes in the usable area of its display: the
// show's window (when it is on the same display) is never covered. On a
// display of its own, or beside the show where the room is (the larger
// side), at most `largest`; when no side has `smallest`, or the show is
// fullscreen there, it is hidden and `line` says so.
struct OperatorPlace {
  Box box;
  bool hidden = false;
  std::string line;
};
OperatorPlace PlaceOperatorWindow(const Box& usable, const std::optional<Box>& show_here, bool show_fullscreen,
                                  const Box& largest, const Box& smallest);

}  // namespace tahlos
