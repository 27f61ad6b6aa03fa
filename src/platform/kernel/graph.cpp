// The kernel's state, pixels, straight lines and palette. Curves, fills and
// images live in graph_curves.cpp, graph_fill.cpp and graph_image.cpp.
#include "platform/kernel/graph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tahlos {

namespace {

// Indexed by the pixel values 0..15; each item is an EGA colour number for EgaToRgb. Entry 6 holds
// 20 rather than 6: 20 gives (170, 85, 0), a brown, where 6 would give (170, 170, 0).
constexpr std::array<uint8_t, 16> kStandardPalette = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

Kernel& Gr() {
  static Kernel kernel;
  return kernel;
}

Kernel::Kernel() { Reset(); }

void Kernel::Reset() {
  fb_.fill(0);
  palette_ = kStandardPalette;
  vp_ = {0, 0, kScreenW - 1, kScreenH - 1};
  color_ = White;
  thickness_ = NormWidth;
  fill_pattern_ = SolidFill;
  fill_color_ = White;
  font_ = DefaultFont;
  charsize_ = 1;
  justify_h_ = LeftText;
  justify_v_ = TopText;
  cur_x_ = 0;
  cur_y_ = 0;
  // Pixels not yet reported are dropped, and the totals in work_ restart without a call to the
  // sink.
  pending_pixels_ = 0;
  work_ = {};
  dirty = true;
}

// --- state

void Kernel::SetColor(int color) { color_ = color & 15; }

void Kernel::SetViewPort(int x1, int y1, int x2, int y2, bool /*clip*/) {
  // Clipping is always on; a viewport off the screen is refused, as BGI does.
  if (x1 < 0 || y1 < 0 || x2 >= kScreenW || y2 >= kScreenH || x1 > x2 || y1 > y2) return;
  // The corners are inclusive and now known to lie on the screen. Plot, HSpan and ClearViewPort
  // index fb_ on the strength of that, checking at most against vp_.
  vp_ = {x1, y1, x2, y2};
  cur_x_ = 0;
  cur_y_ = 0;
}

void Kernel::ClearViewPort() {
  for (int y = vp_.y1; y <= vp_.y2; ++y) {
    std::memset(&fb_[y * kScreenW + vp_.x1], 0, vp_.x2 - vp_.x1 + 1);
  }
  Charge(static_cast<uint32_t>((vp_.x2 - vp_.x1 + 1) * (vp_.y2 - vp_.y1 + 1)));
  cur_x_ = 0;
  cur_y_ = 0;
  EndOp();
}

void Kernel::ClearDevice() {
  fb_.fill(0);
  Charge(kScreenW * kScreenH);
  vp_ = {0, 0, kScreenW - 1, kScreenH - 1};
  cur_x_ = 0;
  cur_y_ = 0;
  EndOp();
}

// From 3 up the width is stored as 3, below that as 1, so 2 draws thin. The drawing code compares
// for equality with these two values.
void Kernel::SetLineStyle(int /*style*/, unsigned /*pattern*/, int thickness) {
  // Only solid lines are used; thickness is 1 or 3.
  thickness_ = thickness >= ThickWidth ? ThickWidth : NormWidth;
}

void Kernel::SetFillStyle(int pattern, int color) {
  fill_pattern_ = (pattern >= 0 && pattern <= CloseDotFill) ? pattern : SolidFill;
  fill_color_ = color & 15;
}

// --- helpers

void Kernel::Plot(int x, int y) {
  x += vp_.x1;
  y += vp_.y1;
  // Returning before the count keeps clipped pixels out of the reported work.
  if (x < vp_.x1 || x > vp_.x2 || y < vp_.y1 || y > vp_.y2) return;
  fb_[y * kScreenW + x] = static_cast<uint8_t>(color_);
  ++pending_pixels_;
}

void Kernel::Charge(uint32_t pixels) { pending_pixels_ += pixels; }

// Called once, last, by each public drawing operation; a helper calling it would split one
// operation into several. A fully clipped operation still counts as one, with 0 pixels, and leaves
// dirty as it was.
void Kernel::EndOp() {
  const uint32_t pixels = pending_pixels_;
  pending_pixels_ = 0;
  work_.ops += 1;
  work_.pixels += pixels;
  if (pixels != 0) dirty = true;
  if (sink_ != nullptr) sink_->Work(1, pixels);
}

void Kernel::HSpan(int y, int x1, int x2, uint8_t color) {
  if (x1 > x2) std::swap(x1, x2);
  y += vp_.y1;
  if (y < vp_.y1 || y > vp_.y2) return;
  // With a viewport spanning x 100..199, a span of -5..10 becomes 100..110. One of 120..130
  // becomes 220..199 and must stop at the next test, or memset would get a negative length.
  x1 = std::max(x1 + vp_.x1, vp_.x1);
  x2 = std::min(x2 + vp_.x1, vp_.x2);
  if (x1 > x2) return;
  std::memset(&fb_[y * kScreenW + x1], color, x2 - x1 + 1);
  Charge(static_cast<uint32_t>(x2 - x1 + 1));
}

void Kernel::ThinLine(int x1, int y1, int x2, int y2) {
  if (y1 == y2) {
    HSpan(y1, x1, x2, static_cast<uint8_t>(color_));
    return;
  }
  // Bresenham, end points included, pixel by pixel through the clip.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // From (0, 0) to (4, 2), dx = 4, dy = -2 and err starts at 2; the pixels are (0,0), (1,1),
  // (2,1), (3,2), (4,2). Drawn from the other end, the line passes through (3,1) and (1,0)
  // instead, so the direction matters when redrawing.
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    // Taken once, so both tests see the error before either step and a diagonal move can pass
    // both.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Kernel::StrokeLine(int x1, int y1, int x2, int y2) {
  if (thickness_ == NormWidth) {
    ThinLine(x1, y1, x2, y2);
    return;
  }
  // A thick line is the thin one and its two neighbours across the major axis.
  const bool mostly_horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
  for (int d = -1; d <= 1; ++d) {
    if (mostly_horizontal) {
      ThinLine(x1, y1 + d, x2, y2 + d);
    } else {
      ThinLine(x1 + d, y1, x2 + d, y2);
    }
  }
}

// --- outlines

void Kernel::PutPixel(int x, int y, int color) {
  // Plot writes in color_, so the caller's drawing colour is swapped out and put back.
  const int saved = color_;
  color_ = color & 15;
  Plot(x, y);
  color_ = saved;
  EndOp();
}

int Kernel::GetPixel(int x, int y) const {
  x += vp_.x1;
  y += vp_.y1;
  // Tested against the screen, not the viewport: pixels outside the viewport can be read, and 0
  // off the screen looks the same as Black.
  if (x < 0 || x >= kScreenW || y < 0 || y >= kScreenH) return 0;
  return fb_[y * kScreenW + x];
}

void Kernel::Line(int x1, int y1, int x2, int y2) {
  StrokeLine(x1, y1, x2, y2);
  EndOp();
}

void Kernel::MoveTo(int x, int y) {
  cur_x_ = x;
  cur_y_ = y;
}

void Kernel::LineTo(int x, int y) {
  StrokeLine(cur_x_, cur_y_, x, y);
  cur_x_ = x;
  cur_y_ = y;
  EndOp();
}

void Kernel::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const uint8_t c = static_cast<uint8_t>(color_);
  // Thick edges grow outwards and inwards by one; the corners come out square.
  const int t = thickness_ == ThickWidth ? 1 : 0;
  for (int d = -t; d <= t; ++d) {
    HSpan(y1 + d, x1 - t, x2 + t, c);
    if (y2 != y1) HSpan(y2 + d, x1 - t, x2 + t, c);
  }
  // The sides fill only the rows between the edges. Thick, with y1 = 10 and y2 = 20, the edges
  // cover 9..11 and 19..21 and the sides 12..18. ThinLine accepts its ends in either order, so the
  // loop must check top <= bottom itself.
  const int top = y1 + 1 + t;
  const int bottom = y2 - 1 - t;
  for (int d = -t; d <= t && top <= bottom; ++d) {
    ThinLine(x1 + d, top, x1 + d, bottom);
    if (x2 != x1) ThinLine(x2 + d, top, x2 + d, bottom);
  }
  EndOp();
}

// --- palette

void Kernel::SetPaletteEntry(int entry, int ega_color) {
  if (entry < 0 || entry > 15) return;
  // The framebuffer keeps its indices, so pixels already drawn with this entry change colour too,
  // and no work is charged.
  palette_[entry] = static_cast<uint8_t>(ega_color & 63);
  dirty = true;
}

Rgb Kernel::EgaToRgb(int ega_color) {
  // Bits 0..2: blue, green, red at 170; bits 3..5 add 85 to them.
  const auto channel = [ega_color](int low_bit, int high_bit) {
    return static_cast<uint8_t>(((ega_color >> low_bit) & 1) * 170 +
                                ((ega_color >> high_bit) & 1) * 85);
  };
  return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

std::array<Rgb, 16> Kernel::PaletteRgb() const {
  std::array<Rgb, 16> rgb{};
  for (int i = 0; i < 16; ++i) rgb[i] = EgaToRgb(palette_[i]);
  return rgb;
}

}  // namespace tahlos
