// The host seam: everything of the machine that game code may use besides
// the graphics kernel. One interface, two implementations (the SDL2 window and
// the headless host with a virtual clock and scripted input); which one runs
// is chosen at start-up from TAHLOS_VIDEO.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tahlos {

// Mouse status as the driver gave it: bit 0 left, bit 1 right, bit 2 middle;
// position in framebuffer pixels.
struct MouseState {
  int buttons = 0;
  int x = 0;
  int y = 0;
};

// Screen mask (words 0..15) then cursor mask (16..31), one word a row, the
// most significant bit leftmost. Shown as (screen AND screen mask) XOR cursor.
using CursorMasks = std::array<uint16_t, 32>;

class Host {
 public:
  virtual ~Host() = default;

  // --- time: milliseconds since the program started (virtual when headless)
  virtual uint32_t Millis() = 0;
  virtual void Delay(uint32_t ms) = 0;
  // The time of day in ms that seeds the random generator.
  virtual uint64_t TimeOfDayMs() = 0;

  // --- graphics mode: opens the window (or the headless screen). On failure
  // returns false and says why.
  virtual bool StartGraphics(std::string& why) = 0;
  // Whether StartGraphics can succeed, found out without showing anything,
  // before the tools write their files.
  virtual bool CanStartGraphics(std::string& /*why*/) { return true; }
  virtual bool InGraphics() const = 0;

  // --- keyboard: PC BIOS codes, extended keys as 0 then the scan code.
  // Before graphics start the keys come from the terminal.
  virtual bool KeyPressed() = 0;
  virtual uint8_t ReadKey() = 0;

  // --- mouse driver services
  virtual MouseState MouseStatus() = 0;
  virtual void ShowCursor(bool shown) = 0;
  virtual void SetMousePos(int x, int y) = 0;
  virtual void SetMouseRangeX(int min_x, int max_x) = 0;
  virtual void SetMouseRangeY(int min_y, int max_y) = 0;
  virtual void SetCursorShape(int hot_x, int hot_y, const CursorMasks& masks) = 0;

  // --- sound cues: no sound; logged to TAHLOS_CUELOG, seen by the script
  virtual void Cue(std::string_view path) = 0;

  // --- the files the host will write, each with the setting that names it
  struct OutputFile {
    std::string setting;
    std::string path;
  };
  virtual std::vector<OutputFile> OutputFiles() const { return {}; }

  // --- the program is about to end with this status (final screenshot,
  // recording, window teardown)
  virtual void AtExit(int status) = 0;
};

// The host of the running program.
Host& TheHost();
// Installs a host (start-up and tests); returns the previous one.
std::unique_ptr<Host> InstallHost(std::unique_ptr<Host> host);
// Makes the host that TAHLOS_VIDEO asks for.
std::unique_ptr<Host> MakeHost();

}  // namespace tahlos
