// Font 0 is the console font's glyphs, picked by the Unicode value of each
// code page 852 byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "fonts/ink.h"
#include "platform/kernel/font.h"

namespace tahlos {
namespace {

using Glyph = std::array<uint8_t, 8>;

// The console font's glyphs by Unicode value (single code points only).
std::map<uint32_t, Glyph> ReadConsoleFont() {
  // gzopen also reads a file that isn't compressed, so either form of the font works.
  gzFile f = gzopen(TAHLOS_FONT0_PSF, "rb");
  EXPECT_NE(f, nullptr);
  std::vector<uint8_t> d;
  uint8_t buf[4096];
  int n;
  while (f && (n = gzread(f, buf, sizeof buf)) > 0) d.insert(d.end(), buf, buf + n);
  if (f) gzclose(f);
  std::map<uint32_t, Glyph> by_unicode;
  if (d.size() < 4) return by_unicode;
  // The low bit of the mode byte in the 4-byte PSF header tells 512 glyphs from 256.
  const int count = (d[2] & 1) ? 512 : 256;
  // Glyphs are taken to be 8 bytes each, so with 256 of them the Unicode table starts at 4 + 2048
  // = 2052.
  size_t table = 4 + size_t(count) * 8;
  for (int g = 0; g < count; ++g) {
    Glyph glyph;
    std::copy_n(&d[4 + g * 8], 8, glyph.begin());
    bool sequence = false;
    // Each glyph's entry is a run of little-endian 16-bit values closed by 0xFFFF. After 0xFFFE
    // come sequences of several code points, which are passed over up to that end mark. The at()
    // calls throw if the table is cut short.
    for (;;) {
      const uint32_t u = d.at(table) | (d.at(table + 1) << 8);
      table += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) sequence = true;
      // emplace keeps the first glyph when a value is listed twice.
      if (!sequence) by_unicode.emplace(u, glyph);
    }
  }
  return by_unicode;
}

struct Font0Case {
  int byte;
  uint32_t unicode;
};

class Font0Glyph : public ::testing::TestWithParam<Font0Case> {};

TEST_P(Font0Glyph, IsTheConsoleGlyphOfItsUnicodeValue) {
  // Static, so the cases run in one process share a single parse of the file.
  static const std::map<uint32_t, Glyph> console = ReadConsoleFont();
  const Font0Case c = GetParam();
  auto it = console.find(c.unicode);
  ASSERT_NE(it, console.end()) << "console font lacks U+" << std::hex << c.unicode;
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(font::kBitmap8x8[c.byte][row], it->second[row]) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cp852, Font0Glyph,
    ::testing::Values(Font0Case{'A', 0x41}, Font0Case{'g', 0x67}, Font0Case{'0', 0x30},
                      Font0Case{27, 0x2190},   // left arrow of the figure panel
                      Font0Case{1, 0x263A}, Font0Case{3, 0x2665}, Font0Case{24, 0x2191},
                      Font0Case{127, 0x2302}, Font0Case{0xD8, 0x11B},  // e with caron
                      Font0Case{0xA0, 0xE1}, Font0Case{0xA1, 0xED}, Font0Case{0xFD, 0x159},
                      Font0Case{0x85, 0x16F}, Font0Case{0xE6, 0x160}, Font0Case{0xC4, 0x2500},
                      Font0Case{0xDB, 0x2588}, Font0Case{0xFE, 0x25A0}));

TEST(Font0, GlyphsTheConsoleFontLacksBorrowTheNearestArrow) {
  // The console font has no pointers; its arrows stand in for them.
  const std::map<uint32_t, Glyph> console = ReadConsoleFont();
  // Checks the premise first: the right pointer is missing from the console font, so an arrow has
  // to stand in for it.
  ASSERT_EQ(console.count(0x25BA), 0u);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(font::kBitmap8x8[16][row], console.at(0x2192)[row]);
    EXPECT_EQ(font::kBitmap8x8[17][row], console.at(0x2190)[row]);
  }
}

TEST(Font0, EveryPrintableByteHasAGlyph) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20 || b == 0xFF) continue;  // the blanks
    // ORing the eight rows gives 0 only if the whole glyph is blank.
    int bits = 0;
    for (int row = 0; row < 8; ++row) bits |= font::kBitmap8x8[b][row];
    EXPECT_NE(bits, 0) << "byte " << b;
  }
}

class Font0Size : public ::testing::TestWithParam<int> {};

TEST_P(Font0Size, EachBitIsAnNByNBlock) {
  const int n = GetParam();
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(DefaultFont, HorizDir, n);
  EXPECT_EQ(k->TextHeight("A"), 8 * n);
  EXPECT_EQ(k->TextWidth("ABC"), 24 * n);
  const int x0 = 100, y0 = 50;
  // Byte 27 is the escape code, and it must come out as a glyph like any other character.
  k->OutTextXY(x0, y0, "A\x1b");
  for (int ch = 0; ch < 2; ++ch) {
    const uint8_t* rows = font::kBitmap8x8[ch == 0 ? 'A' : 27];
    for (int y = 0; y < 8 * n; ++y) {
      for (int x = 0; x < 8 * n; ++x) {
        // Dividing by n maps a pixel back to its glyph cell, with 0x80 as the leftmost bit. At n =
        // 3, x = 7 falls in column 2, mask 0x20.
        const bool bit = rows[y / n] & (0x80 >> (x / n));
        ASSERT_EQ(k->At(x0 + 8 * n * ch + x, y0 + y), bit ? White : Black)
            << "char " << ch << " at " << x << "," << y;
      }
    }
  }
  // Nothing outside the two cells.
  const fonttest::Box ink = fonttest::InkBox(*k);
  // A glyph may leave its cell's edges blank, so these are bounds, not exact values. At n = 2 the
  // two cells cover x 100..131 and y 50..65.
  EXPECT_GE(ink.x1, x0);
  EXPECT_LE(ink.x2, x0 + 16 * n - 1);
  EXPECT_GE(ink.y1, y0);
  EXPECT_LE(ink.y2, y0 + 8 * n - 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Font0Size, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace tahlos
