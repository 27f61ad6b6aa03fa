// Images: a 16-colour planar block. A 6-byte header (width - 1 and
// height - 1 as little-endian 16-bit numbers, 2 reserved bytes), then per
// row four planes (bit 0 of the colour first) of ceil(width / 8) bytes, the
// leftmost pixel in the top bit.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

constexpr unsigned kHeaderBytes = 6;

// Each byte of a plane spread to eight pixel bytes of 0 or 1, leftmost first.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
      if ((b >> (7 - i)) & 1) v |= uint64_t{1} << (8 * i);
    }
    t[b] = v;
  }
  return t;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

// Eight bytes of 0 or 1 (the leftmost in the lowest byte) as the bits of
// one byte, the leftmost on top: the multiplier moves byte i to bit 63 - i,
// and no two of its partial products overlap.
constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint8_t GatherBits(uint64_t bytes) { return static_cast<uint8_t>((bytes * 0x8040201008040201ull) >> 56); }

// Rows of chunky pixels (row_bytes * 8 of them, stride apart) as their four
// planes each, one row after another. keep: the bits of each plane's last
// byte that are pixels of the image (the rest read on past its right edge).
// A row goes through the widest packing the processor has, then the
// narrower ones; each takes the groups of 8 it can from k on and returns
// where it stopped.
using PackRowsFn = void (*)(const uint8_t* src, size_t stride, int rows, int row_bytes, uint8_t keep,
                            uint8_t* out);

inline int PackBytes(const uint8_t* row, int row_bytes, uint8_t* planes, int k) {
  for (; k < row_bytes; ++k) {
    uint64_t v;
    std::memcpy(&v, row + k * 8, 8);
    for (int plane = 0; plane < 4; ++plane) planes[plane * row_bytes + k] = GatherBits((v >> plane) & kLowBits);
  }
  return k;
}

inline void KeepLast(uint8_t* planes, int row_bytes, uint8_t keep) {
  if (keep == 0xFF) return;
  for (int plane = 0; plane < 4; ++plane) planes[plane * row_bytes + row_bytes - 1] &= keep;
}

#if defined(__SSE2__)
// 16 pixels at a time: each half turned round (so that the leftmost pixel
// of a byte's group gives its top bit), then each plane's bit shifted to
// the top of its byte, where movemask collects it.
inline int Pack16(const uint8_t* row, int row_bytes, uint8_t* planes, int k) {
  for (; k + 1 < row_bytes; k += 2) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k * 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    const auto put = [&](int plane, int mask) {
      const auto bytes = static_cast<uint16_t>(mask);  // little-endian: group k first
      std::memcpy(planes + plane * row_bytes + k, &bytes, 2);
    };
    put(0, _mm_movemask_epi8(_mm_slli_epi64(v, 7)));
    put(1, _mm_movemask_epi8(_mm_slli_epi64(v, 6)));
    put(2, _mm_movemask_epi8(_mm_slli_epi64(v, 5)));
    put(3, _mm_movemask_epi8(_mm_slli_epi64(v, 4)));
  }
  return k;
}

void PackRowsSse2(const uint8_t* src, size_t stride, int rows, int row_bytes, uint8_t keep, uint8_t* out) {
  for (int r = 0; r < rows; ++r, src += stride, out += 4 * row_bytes) {
    PackBytes(src, row_bytes, out, Pack16(src, row_bytes, out, 0));
    KeepLast(out, row_bytes, keep);
  }
}

// The same 32 pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) inline int Pack32(const uint8_t* row, int row_bytes, uint8_t* planes, int k) {
  const __m256i turn = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                        7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  for (; k + 3 < row_bytes; k += 4) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k * 8));
    v = _mm256_shuffle_epi8(v, turn);
    const auto put = [&](int plane, int mask) {
      const auto bytes = static_cast<uint32_t>(mask);  // little-endian: group k first
      std::memcpy(planes + plane * row_bytes + k, &bytes, 4);
    };
    put(0, _mm256_movemask_epi8(_mm256_slli_epi64(v, 7)));
    put(1, _mm256_movemask_epi8(_mm256_slli_epi64(v, 6)));
    put(2, _mm256_movemask_epi8(_mm256_slli_epi64(v, 5)));
    put(3, _mm256_movemask_epi8(_mm256_slli_epi64(v, 4)));
  }
  return k;
}

__attribute__((target("avx2"))) void PackRowsAvx2(const uint8_t* src, size_t stride, int rows, int row_bytes,
                                                  uint8_t keep, uint8_t* out) {
  for (int r = 0; r < rows; ++r, src += stride, out += 4 * row_bytes) {
    PackBytes(src, row_bytes, out, Pack16(src, row_bytes, out, Pack32(src, row_bytes, out, 0)));
    KeepLast(out, row_bytes, keep);
  }
}

PackRowsFn PickPackRows() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? PackRowsAvx2 : PackRowsSse2;
}
#else
void PackRowsBytes(const uint8_t* src, size_t stride, int rows, int row_bytes, uint8_t keep, uint8_t* out) {
  for (int r = 0; r < rows; ++r, src += stride, out += 4 * row_bytes) {
    PackBytes(src, row_bytes, out, 0);
    KeepLast(out, row_bytes, keep);
  }
}
PackRowsFn PickPackRows() { return PackRowsBytes; }
#endif

struct Box {
  int x1, y1, x2, y2;
  int W() const { return x2 - x1 + 1; }
  int H() const { return y2 - y1 + 1; }
};

Box Normalized(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

unsigned long PlanarSize(int w, int h) {
  return kHeaderBytes + 4ul * static_cast<unsigned long>((w + 7) / 8) * static_cast<unsigned long>(h);
}

}  // namespace

unsigned Kernel::ImageSize(int x1, int y1, int x2, int y2) const {
  const Box b = Normalized(x1, y1, x2, y2);
  const unsigned long size = PlanarSize(b.W(), b.H());
  return size >= 65536ul ? 0u : static_cast<unsigned>(size);
}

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
  const int row_bytes = (w + 7) / 8;
  // Rows that lie whole on the screen are packed straight from it, reading
  // on past their right end to a whole group of 8 (those bits are cleared
  // after); others from a copy padded with colour 0.
  static thread_local std::vector<uint8_t> line;
  line.resize(static_cast<size_t>(row_bytes) * 8);
  static const PackRowsFn pack_rows = PickPackRows();
  const int ax0 = b.x1 + vp_.x1;
  const int first = std::max(0, -ax0);
  const int last = std::min(w - 1, kScreenW - 1 - ax0);
  const auto keep = static_cast<uint8_t>(0xFF << (w % 8 == 0 ? 0 : 8 - w % 8));
  const size_t read = static_cast<size_t>(row_bytes) * 8;
  for (int r = 0; r < h;) {
    uint8_t* p = out + kHeaderBytes + static_cast<size_t>(r) * 4 * row_bytes;
    const int ay = b.y1 + r + vp_.y1;
    if (ay < 0 || ay >= kScreenH || first > last) {
      std::memset(p, 0, 4 * row_bytes);
      ++r;
      continue;
    }
    // The row may start left of the screen (ax0 < 0): only its pixels from
    // first on are read.
    const size_t at = static_cast<size_t>(ay) * kScreenW + static_cast<size_t>(ax0 + first);
    if (first == 0 && last == w - 1 && at + read <= fb_.size()) {
      const int on_screen = std::min(h - r, kScreenH - ay);
      const int readable = static_cast<int>((fb_.size() - read - at) / kScreenW) + 1;
      const int rows = std::min(on_screen, readable);
      pack_rows(fb_.data() + at, kScreenW, rows, row_bytes, keep, p);
      r += rows;
      continue;
    }
    std::fill(line.begin(), line.end(), uint8_t{0});
    std::memcpy(&line[first], fb_.data() + at, last - first + 1);
    pack_rows(line.data(), 0, 1, row_bytes, 0xFF, p);
    ++r;
  }
}

namespace {

// An image unpacked to a byte a pixel, row_bytes * 8 of them a row. The show
// puts one image many times over (a ball rising through the drum's neck), so
// the last one unpacked is kept beside the bytes it came from.
struct Unpacked {
  std::vector<uint8_t> planar;  // the image as given, header included
  std::vector<uint8_t> pixels;
};

const Unpacked& Unpack(const uint8_t* in, int row_bytes, int h) {
  static thread_local Unpacked kept;
  const size_t size = PlanarSize(row_bytes * 8, h);
  if (kept.planar.size() == size && std::memcmp(kept.planar.data(), in, size) == 0) return kept;
  kept.planar.assign(in, in + size);
  kept.pixels.resize(static_cast<size_t>(row_bytes) * 8 * static_cast<size_t>(h));
  const uint8_t* planes = in + kHeaderBytes;
  uint8_t* out = kept.pixels.data();
  for (int r = 0; r < h; ++r, planes += 4 * row_bytes) {
    for (int k = 0; k < row_bytes; ++k, out += 8) {
      const uint64_t v = kSpread[planes[k]] | kSpread[planes[row_bytes + k]] << 1 |
                         kSpread[planes[2 * row_bytes + k]] << 2 | kSpread[planes[3 * row_bytes + k]] << 3;
      std::memcpy(out, &v, 8);
    }
  }
  return kept;
}

}  // namespace

void Kernel::PutImage(int x, int y, const void* bitmap, int mode) {
  if (bitmap == nullptr) {
    EndOp();
    return;
  }
  const auto* in = static_cast<const uint8_t*>(bitmap);
  const int w = (in[0] | (in[1] << 8)) + 1;
  const int h = (in[2] | (in[3] << 8)) + 1;
  const int row_bytes = (w + 7) / 8;

  // The part of the image inside the viewport, in image columns and rows.
  const int ax0 = x + vp_.x1;
  const int ay0 = y + vp_.y1;
  const int first = std::max(0, vp_.x1 - ax0);
  const int last = std::min(w - 1, vp_.x2 - ax0);
  const int top = std::max(0, vp_.y1 - ay0);
  const int bottom = std::min(h - 1, vp_.y2 - ay0);
  if (first > last || top > bottom) {
    EndOp();
    return;
  }
  const Unpacked& image = Unpack(in, row_bytes, h);
  const int n = last - first + 1;
  const size_t stride = static_cast<size_t>(row_bytes) * 8;
  for (int r = top; r <= bottom; ++r) {
    uint8_t* dst = &fb_[(ay0 + r) * kScreenW + ax0 + first];
    const uint8_t* src = image.pixels.data() + static_cast<size_t>(r) * stride + first;
    switch (mode) {
      case 1: for (int i = 0; i < n; ++i) dst[i] ^= src[i]; break;
      case 2: for (int i = 0; i < n; ++i) dst[i] |= src[i]; break;
      case 3: for (int i = 0; i < n; ++i) dst[i] &= src[i]; break;
      case 4: for (int i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i] & 15); break;
      default: std::memcpy(dst, src, n); break;
    }
  }
  Charge(static_cast<uint32_t>(n) * static_cast<uint32_t>(bottom - top + 1));
  EndOp();
}

}  // namespace tahlos
