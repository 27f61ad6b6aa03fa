// Fills: the fill styles, Bar and FloodFill.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

// The 8x8 fill patterns, one byte a row, the leftmost pixel in the top bit,
// aligned to the screen. A clear bit paints the background colour 0.
constexpr uint8_t kFillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},  // solid
    {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xe0, 0xc1, 0x83, 0x07, 0x0e, 0x1c, 0x38, 0x70},  // slashes
    {0xf0, 0x78, 0x3c, 0x1e, 0x0f, 0x87, 0xc3, 0xe1},  // backslashes
    {0xa5, 0xd2, 0x69, 0xb4, 0x5a, 0x2d, 0x96, 0x4b},  // light backslashes
    {0xff, 0x88, 0x88, 0x88, 0xff, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33, 0xcc, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

uint8_t PatternColor(int pattern, int color, int ax, int ay) {
  const bool set = (kFillPatterns[pattern][ay & 7] >> (7 - (ax & 7))) & 1;
  return set ? static_cast<uint8_t>(color) : 0;
}

// --- scanning a row for the flood fill, many pixels at a time

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;

// 0x80 in exactly the bytes of w that are zero.
inline uint64_t ZeroBytes(uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

// Pixels the fill stops at: the border colour, or already marked.
constexpr uint8_t kMark = 16;

using Bytes16 = uint8_t __attribute__((vector_size(16)));

struct StopTest {
  uint64_t border;
  uint8_t b;
  inline bool Stop(uint8_t p) const { return p == b || p == kMark; }
  // 0xff in the bytes of p[0..15] that stop, as two words, low bytes first.
  inline void StopMask16(const uint8_t* p, uint64_t mask[2]) const {
    Bytes16 v;
    std::memcpy(&v, p, 16);
    const auto m = (v == b) | (v == kMark);
    std::memcpy(mask, &m, 16);
  }
  inline uint64_t StopMask(const uint8_t* p) const {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return ZeroBytes(w ^ border) | ZeroBytes(w ^ (kOnes * kMark));
  }
};

// First x in [x, last] where the row stops (or does not, with want_stop
// false); last + 1 if none.
int ScanRight(const uint8_t* row, int x, int last, const StopTest& t, bool want_stop) {
  const uint64_t flip = want_stop ? 0 : ~uint64_t{0};
  while (x + 15 <= last) {
    uint64_t m[2];
    t.StopMask16(row + x, m);
    m[0] ^= flip;
    m[1] ^= flip;
    if (m[0] != 0) return x + __builtin_ctzll(m[0]) / 8;
    if (m[1] != 0) return x + 8 + __builtin_ctzll(m[1]) / 8;
    x += 16;
  }
  while (x + 7 <= last) {
    uint64_t m = t.StopMask(row + x);
    if (!want_stop) m = ~m & (kOnes << 7);
    if (m != 0) return x + __builtin_ctzll(m) / 8;
    x += 8;
  }
  for (; x <= last; ++x) {
    if (t.Stop(row[x]) == want_stop) return x;
  }
  return last + 1;
}

// Last x in [first, x] where the row stops; first - 1 if none.
int ScanLeftToStop(const uint8_t* row, int x, int first, const StopTest& t) {
  while (x - 7 >= first) {
    const uint64_t m = t.StopMask(row + x - 7);
    if (m != 0) return x - 7 + (63 - __builtin_clzll(m)) / 8;
    x -= 8;
  }
  for (; x >= first; --x) {
    if (t.Stop(row[x])) return x;
  }
  return first - 1;
}

// A run of fillable pixels x1..x2 on row y, found from row y - dy, whose
// marked span was pl..pr (pl > pr: none).
struct Seed {
  int16_t x1, x2, y, dy, pl, pr;
};

// Paints the marked pixels of the box in the fill style, many at a time.
void PaintMarks(uint8_t* fb, int top, int bottom, int left, int right, int pattern, int color) {
  uint64_t paint[8];  // one row of the pattern, repeated, by y & 7
  for (int r = 0; r < 8; ++r) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = PatternColor(pattern, color, i, r);
    std::memcpy(&paint[r], bytes, 8);
  }
  // Words start at multiples of 8, so the pattern lines up with x & 7.
  const int first = left & ~7;
  for (int y = top; y <= bottom; ++y) {
    uint8_t* row = fb + y * kScreenW;
    const uint64_t p = paint[y & 7];
    Bytes16 p16;
    std::memcpy(&p16, &p, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&p16) + 8, &p, 8);
    int x = first;
    for (; x + 15 <= right; x += 16) {
      Bytes16 v;
      std::memcpy(&v, row + x, 16);
      const Bytes16 marks = reinterpret_cast<Bytes16>(v == kMark);
      v = (v & ~marks) | (p16 & marks);
      std::memcpy(row + x, &v, 16);
    }
    for (; x + 7 <= right; x += 8) {
      uint64_t w;
      std::memcpy(&w, row + x, 8);
      const uint64_t marks = (ZeroBytes(w ^ (kOnes * kMark)) >> 7) * 0xff;
      w = (w & ~marks) | (p & marks);
      std::memcpy(row + x, &w, 8);
    }
    for (; x <= right; ++x) {
      if (row[x] == kMark) row[x] = PatternColor(pattern, color, x, y);
    }
  }
}

}  // namespace

void Kernel::FillPixel(int x, int y) {
  x += vp_.x1;
  y += vp_.y1;
  if (x < vp_.x1 || x > vp_.x2 || y < vp_.y1 || y > vp_.y2) return;
  fb_[y * kScreenW + x] = PatternColor(fill_pattern_, fill_color_, x, y);
  ++pending_pixels_;
}

void Kernel::FillSpan(int y, int x1, int x2) {
  if (fill_pattern_ == SolidFill) {
    HSpan(y, x1, x2, static_cast<uint8_t>(fill_color_));
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  y += vp_.y1;
  if (y < vp_.y1 || y > vp_.y2) return;
  x1 = std::max(x1 + vp_.x1, vp_.x1);
  x2 = std::min(x2 + vp_.x1, vp_.x2);
  uint8_t* row = &fb_[y * kScreenW];
  for (int x = x1; x <= x2; ++x) row[x] = PatternColor(fill_pattern_, fill_color_, x, y);
  if (x1 <= x2) Charge(static_cast<uint32_t>(x2 - x1 + 1));
}

void Kernel::Bar(int x1, int y1, int x2, int y2) {
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1; y <= y2; ++y) FillSpan(y, x1, x2);
  EndOp();
}

// Scanline fill with an explicit stack. The region is found first by marking
// its pixels with a value outside the palette, so that what is painted (a
// pattern may paint colour 0, or the fill colour may already be there) never
// changes which pixels belong to the region; then the marks are painted.
// Each span looks on to the next row and back only where its parent span
// does not already cover.
void Kernel::FloodFill(int x, int y, int border) {
  const int ax = x + vp_.x1;
  const int ay = y + vp_.y1;
  const StopTest test{kOnes * static_cast<uint8_t>(border & 15), static_cast<uint8_t>(border & 15)};
  if (ax < vp_.x1 || ax > vp_.x2 || ay < vp_.y1 || ay > vp_.y2 ||
      test.Stop(fb_[ay * kScreenW + ax])) {
    EndOp();
    return;
  }
  static thread_local std::vector<Seed> stack;
  stack.clear();
  const auto s16 = [](int v) { return static_cast<int16_t>(v); };
  stack.push_back({s16(ax), s16(ax), s16(ay), 1, 1, 0});
  int top = ay, bottom = ay, left = ax, right = ax;
  uint32_t marked = 0;
  // Pushes the runs of fillable pixels of row ny within [lo, hi].
  const auto push_runs = [&](int ny, int lo, int hi, int dy, int pl, int pr) {
    const uint8_t* next = &fb_[ny * kScreenW];
    while (lo <= hi) {
      const int a = ScanRight(next, lo, hi, test, false);
      if (a > hi) break;
      const int b = ScanRight(next, a, hi, test, true) - 1;
      stack.push_back({s16(a), s16(b), s16(ny), s16(dy), s16(pl), s16(pr)});
      lo = b + 2;
    }
  };
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    uint8_t* row = &fb_[s.y * kScreenW];
    // A run is marked whole or not at all.
    if (row[s.x1] == kMark) continue;
    const int l = ScanLeftToStop(row, s.x1 - 1, vp_.x1, test) + 1;
    const int r = ScanRight(row, s.x2 + 1, vp_.x2, test, true) - 1;
    std::memset(row + l, kMark, r - l + 1);
    marked += static_cast<uint32_t>(r - l + 1);
    top = std::min(top, static_cast<int>(s.y));
    bottom = std::max(bottom, static_cast<int>(s.y));
    left = std::min(left, l);
    right = std::max(right, r);
    const int ahead = s.y + s.dy;
    if (ahead >= vp_.y1 && ahead <= vp_.y2) push_runs(ahead, l, r, s.dy, l, r);
    const int back = s.y - s.dy;
    if (back >= vp_.y1 && back <= vp_.y2) {
      if (s.pl > s.pr) {
        push_runs(back, l, r, -s.dy, l, r);
      } else {
        push_runs(back, l, s.pl - 1, -s.dy, l, r);
        push_runs(back, s.pr + 1, r, -s.dy, l, r);
      }
    }
  }
  PaintMarks(fb_.data(), top, bottom, left, right, fill_pattern_, fill_color_);
  Charge(marked);
  EndOp();
}

}  // namespace tahlos
