// Images: a 16-colour planar block. A 6-byte header (width - 1 and
// height - 1 as little-endian 16-bit numbers, 2 reserved bytes), then per
// row four planes (bit 0 of the colour first) of ceil(width / 8) bytes, the
// leftmost pixel in the top bit.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graph.h"

namespace tahlos {

namespace {

constexpr unsigned kHeaderBytes = 6;

// Each byte of a plane spread to eight pixel bytes of 0 or 1, leftmost first.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
      // Bit 7, the leftmost pixel, goes to the lowest byte, which a little-endian machine stores
      // first: 0xC0 becomes 0x0101.
      if ((b >> (7 - i)) & 1) v |= uint64_t{1} << (8 * i);
    }
    t[b] = v;
  }
  return t;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

struct Box {
  int x1, y1, x2, y2;
  int W() const { return x2 - x1 + 1; }
  int H() const { return y2 - y1 + 1; }
};

// Corners may come in any order. Both are inclusive, so width and height are at least 1.
Box Normalized(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// 10 by 3 pixels take 2 bytes per plane row: 6 + 4 * 2 * 3 = 30.
unsigned long PlanarSize(int w, int h) {
  return kHeaderBytes + 4ul * static_cast<unsigned long>((w + 7) / 8) * static_cast<unsigned long>(h);
}

}  // namespace

unsigned Kernel::ImageSize(int x1, int y1, int x2, int y2) const {
  const Box b = Normalized(x1, y1, x2, y2);
  const unsigned long size = PlanarSize(b.W(), b.H());
  // 0 means the size does not fit in 16 bits: 640 by 204 gives 65286, but 640 by 205 would need
  // 65606.
  return size >= 65536ul ? 0u : static_cast<unsigned>(size);
}

// Coordinates count from the viewport's corner, but only the screen's edges clip: pixels beyond
// them come out as colour 0. bitmap must have room for PlanarSize bytes.
void Kernel::GetImage(int x1, int y1, int x2, int y2, void* bitmap) const {
  if (bitmap == nullptr) return;
  const Box b = Normalized(x1, y1, x2, y2);
  auto* out = static_cast<uint8_t*>(bitmap);
  const int w = b.W(), h = b.H();
  out[0] = static_cast<uint8_t>((w - 1) & 0xff);
  out[1] = static_cast<uint8_t>(((w - 1) >> 8) & 0xff);
  out[2] = static_cast<uint8_t>((h - 1) & 0xff);
  out[3] = static_cast<uint8_t>(((h - 1) >> 8) & 0xff);
  out[4] = out[5] = 0;
  uint8_t* p = out + kHeaderBytes;
  const int row_bytes = (w + 7) / 8;
  for (int r = 0; r < h; ++r) {
    // The loop below only sets bits, so the row must start at zero.
    std::memset(p, 0, 4 * row_bytes);
    const int ay = b.y1 + r + vp_.y1;
    for (int i = 0; i < w && ay >= 0 && ay < kScreenH; ++i) {
      const int ax = b.x1 + i + vp_.x1;
      if (ax < 0 || ax >= kScreenW) continue;
      const uint8_t c = fb_[ay * kScreenW + ax];
      // Column 10 is mask 0x20 in byte 1 of each plane's row.
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
      for (int plane = 0; plane < 4; ++plane) {
        if ((c >> plane) & 1) p[plane * row_bytes + i / 8] |= bit;
      }
    }
    p += 4 * row_bytes;
  }
}

void Kernel::PutImage(int x, int y, const void* bitmap, int mode) {
  if (bitmap == nullptr) {
    EndOp();
    return;
  }
  const auto* in = static_cast<const uint8_t*>(bitmap);
  const int w = (in[0] | (in[1] << 8)) + 1;
  const int h = (in[2] | (in[3] << 8)) + 1;
  const int row_bytes = (w + 7) / 8;
  const uint8_t* planes = in + kHeaderBytes;

  // The part of the image inside the viewport, in image columns.
  const int ax0 = x + vp_.x1;
  const int ay0 = y + vp_.y1;
  // An image that starts 3 columns left of the viewport has first = 3. If it lies wholly to one
  // side, first > last and the row loop draws nothing.
  const int first = std::max(0, vp_.x1 - ax0);
  const int last = std::min(w - 1, vp_.x2 - ax0);
  static thread_local std::vector<uint8_t> line;
  line.resize(static_cast<size_t>(row_bytes) * 8);
  uint32_t written = 0;
  // planes steps on in the loop header, so rows skipped above the viewport still pass over their
  // bytes.
  for (int r = 0; r < h && first <= last; ++r, planes += 4 * row_bytes) {
    const int ay = ay0 + r;
    if (ay < vp_.y1) continue;
    if (ay > vp_.y2) break;
    for (int k = first / 8; k <= last / 8; ++k) {
      // Each spread byte is 0 or 1, so shifts up to 3 stay within it: a pixel set in planes 0 and
      // 2 becomes 1 | 4 = 5.
      const uint64_t v = kSpread[planes[k]] | kSpread[planes[row_bytes + k]] << 1 |
                         kSpread[planes[2 * row_bytes + k]] << 2 |
                         kSpread[planes[3 * row_bytes + k]] << 3;
      std::memcpy(&line[k * 8], &v, 8);
    }
    uint8_t* dst = &fb_[ay * kScreenW + ax0 + first];
    const uint8_t* src = &line[first];
    const int n = last - first + 1;
    switch (mode) {
      case 1: for (int i = 0; i < n; ++i) dst[i] ^= src[i]; break;
      case 2: for (int i = 0; i < n; ++i) dst[i] |= src[i]; break;
      case 3: for (int i = 0; i < n; ++i) dst[i] &= src[i]; break;
      // The mask keeps the inverted colour within four bits: 5 becomes 10.
      case 4: for (int i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i] & 15); break;
      default: std::memcpy(dst, src, n); break;
    }
    written += static_cast<uint32_t>(n);
  }
  // Counts only the pixels inside the viewport, so a fully clipped image charges 0.
  Charge(written);
  EndOp();
}

}  // namespace tahlos
