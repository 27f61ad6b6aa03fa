// The show's picture in its SDL window: the framebuffer's palette indices go
// through the palette in force into an ARGB streaming texture, the game's
// cursor is drawn into it, and SDL's renderer copies and presents it. The
// window host decides when; this only puts the picture up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/host/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tahlos {

class Kernel;

// The game's cursor as the overlay draws it.
struct CursorView {
  bool shown = false;
  int x = 0, y = 0;
  int hot_x = 0, hot_y = 0;
  CursorMasks masks{};
  bool operator==(const CursorView&) const = default;
};

class ScreenOutput {
 public:
  ScreenOutput() = default;
  ~ScreenOutput() { Close(); }
  ScreenOutput(const ScreenOutput&) = delete;
  ScreenOutput& operator=(const ScreenOutput&) = delete;

  // Opens the window centred on display, scale times 640x480 (or on the
  // whole desktop), with its renderer and texture; false and why when it
  // cannot. whole_scale: the picture is only ever enlarged by whole numbers
  // (a scale was asked for); otherwise fullscreen fills the display's height.
  bool Open(int display, int scale, bool fullscreen, bool whole_scale, std::string& why);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  uint32_t WindowId() const;
  // The refresh period of the window's display in real us (60 Hz when unknown).
  uint64_t RefreshPeriodUs() const;
  void ToggleFullscreen();
  bool Fullscreen() const;
  // Where the window stands on the desktop, its frame included.
  void Bounds(int& x, int& y, int& w, int& h) const;
  // Moves the pointer onto the framebuffer pixel (x, y), but only a pointer
  // that is over the window: elsewhere it belongs to the user.
  void KeepPointerAt(int x, int y);
  // Puts the picture up with the cursor over it; window_changed (exposed,
  // resized, toggled): the bars beside the picture are cleared too.
  void Put(const Kernel& k, const CursorView& cursor, bool window_changed);

 private:
  using Lut = std::array<uint32_t, 16>;
  void FitTexture();
  void ChooseScaling();
  void Paint(const Kernel& k, uint8_t* pixels, int pitch, const Lut& lut) const;
  void DrawCursor(const Kernel& k, uint8_t* pixels, int pitch, const CursorView& cursor, const Lut& lut) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_scale_ = 1;     // the texture holds the picture enlarged this many times
  bool keeps_frame_ = false;  // the renderer's picture lasts from one present to the next
  bool whole_scale_ = true;   // enlarged by whole numbers even fullscreen
};

}  // namespace tahlos
