#include "platform/host/screen_output.h"

#include <SDL.h>

#include <cstring>
#include <string_view>

#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

std::array<uint32_t, 16> LutOf(const Kernel& k) {
  std::array<uint32_t, 16> lut{};
  const auto palette = k.PaletteRgb();
  for (size_t i = 0; i < lut.size(); ++i) {
    lut[i] = 0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
  }
  return lut;
}

}  // namespace

bool ScreenOutput::Open(int display, int scale, bool fullscreen, bool whole_scale, std::string& why) {
  whole_scale_ = whole_scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A 640x480 picture scaled by a whole number needs no GPU: the software
  // renderer costs a few milliseconds a frame and spares the memory and the
  // start-up of a GL driver. SDL_RENDER_DRIVER in the environment still
  // chooses another.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("Tahlos", SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             kScreenW * scale, kScreenH * scale, flags);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer_, kScreenW, kScreenH);
    ChooseScaling();
    // No 8-bit texture path: the indices go through the palette into ARGB.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenW,
                                 kScreenH);
    SDL_RendererInfo info;
    keeps_frame_ = SDL_GetRendererInfo(renderer_, &info) == 0 && std::string_view(info.name) == "software";
  }
  if (texture_ != nullptr) return true;
  why = SDL_GetError();
  Close();
  return false;
}

void ScreenOutput::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  texture_scale_ = 1;
  renderer_ = nullptr;
  window_ = nullptr;
}

uint32_t ScreenOutput::WindowId() const { return SDL_GetWindowID(window_); }

uint64_t ScreenOutput::RefreshPeriodUs() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    return 1'000'000 / static_cast<uint64_t>(mode.refresh_rate);
  }
  return 16667;
}

bool ScreenOutput::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void ScreenOutput::Bounds(int& x, int& y, int& w, int& h) const {
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
  x -= left;
  y -= top;
  w += left + right;
  h += top + bottom;
}

void ScreenOutput::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  ChooseScaling();
}

// A window is enlarged by whole numbers; fullscreen the 4:3 picture fills
// the display's height (1440x1080 on 1920x1080), its pixels kept sharp by
// nearest sampling, unless a whole scale was asked for.
void ScreenOutput::ChooseScaling() {
  SDL_RenderSetIntegerScale(renderer_, whole_scale_ || !Fullscreen() ? SDL_TRUE : SDL_FALSE);
}

void ScreenOutput::KeepPointerAt(int x, int y) {
  if (window_ == nullptr || SDL_GetMouseFocus() != window_) return;
  int wx = 0, wy = 0;
  SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void ScreenOutput::Put(const Kernel& k, const CursorView& cursor, bool window_changed) {
  const Lut lut = LutOf(k);
  void* raw = nullptr;
  int pitch = 0;
  FitTexture();
  if (SDL_LockTexture(texture_, nullptr, &raw, &pitch) == 0) {
    Paint(k, static_cast<uint8_t*>(raw), pitch, lut);
    if (cursor.shown) DrawCursor(k, static_cast<uint8_t*>(raw), pitch, cursor, lut);
    SDL_UnlockTexture(texture_);
  }
  // The software renderer keeps its picture between frames, and ours
  // covers the same place every time: the bars beside it need clearing
  // only when the window has changed. Other renderers lose it at present.
  if (window_changed || !keeps_frame_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// The framebuffer's palette indices as colours, each pixel texture_scale_
// times over in both directions.
void ScreenOutput::Paint(const Kernel& k, uint8_t* pixels, int pitch, const Lut& lut) const {
  const int scale = texture_scale_;
  std::array<uint64_t, 16> pairs{};  // two pixels of each colour, for scale 2
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = uint64_t{lut[i]} << 32 | lut[i];
  const uint8_t* src = k.Pixels();
  const size_t row_bytes = sizeof(uint32_t) * kScreenW * scale;
  for (int y = 0; y < kScreenH; ++y, src += kScreenW) {
    uint8_t* first = pixels + static_cast<size_t>(y) * scale * pitch;
    auto* row = reinterpret_cast<uint32_t*>(first);
    if (scale == 1) {
      for (int x = 0; x < kScreenW; ++x) row[x] = lut[src[x] & 15];
      continue;
    }
    if (scale == 2) {
      for (int x = 0; x < kScreenW; ++x) std::memcpy(row + 2 * x, &pairs[src[x] & 15], sizeof(uint64_t));
    } else {
      for (int x = 0; x < kScreenW; ++x)
        for (int s = 0; s < scale; ++s) row[x * scale + s] = lut[src[x] & 15];
    }
    for (int s = 1; s < scale; ++s) std::memcpy(first + s * pitch, first, row_bytes);
  }
}

// The software renderer stretches a picture slowly: at a whole scale (up to
// 4, for the memory) the texture is made the size the picture is shown at
// and filled enlarged, so that the renderer only copies it.
void ScreenOutput::FitTexture() {
  constexpr int kMostEnlarged = 4;
  int scale = 1;
  if (keeps_frame_) {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const int whole = static_cast<int>(sx);
    if (whole >= 1 && whole <= kMostEnlarged && static_cast<float>(whole) == sx && sx == sy) scale = whole;
  }
  if (scale == texture_scale_) return;
  SDL_Texture* fitted = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          kScreenW * scale, kScreenH * scale);
  if (fitted == nullptr) return;  // the one it has still shows the picture, stretched
  SDL_DestroyTexture(texture_);
  texture_ = fitted;
  texture_scale_ = scale;
}

// The mouse driver's rule, on palette indices: (screen AND screen mask) XOR
// cursor mask, so a cursor bit over a kept pixel inverts its colour. Each
// pixel of it is scale x scale pixels of the texture.
void ScreenOutput::DrawCursor(const Kernel& k, uint8_t* pixels, int pitch, const CursorView& cursor,
                              const Lut& lut) const {
  const int scale = texture_scale_;
  const uint8_t* fb = k.Pixels();
  for (int row = 0; row < 16; ++row) {
    const int y = cursor.y - cursor.hot_y + row;
    if (y < 0 || y >= kScreenH) continue;
    const uint16_t screen_mask = cursor.masks[row];
    const uint16_t cursor_mask = cursor.masks[16 + row];
    for (int col = 0; col < 16; ++col) {
      const int x = cursor.x - cursor.hot_x + col;
      if (x < 0 || x >= kScreenW) continue;
      const int bit = 15 - col;
      uint8_t index = fb[y * kScreenW + x] & 15;
      if (((screen_mask >> bit) & 1) == 0) index = 0;
      if (((cursor_mask >> bit) & 1) != 0) index ^= 15;
      for (int dy = 0; dy < scale; ++dy) {
        auto* out = reinterpret_cast<uint32_t*>(pixels + (y * scale + dy) * pitch);
        for (int dx = 0; dx < scale; ++dx) out[x * scale + dx] = lut[index];
      }
    }
  }
}

}  // namespace tahlos
