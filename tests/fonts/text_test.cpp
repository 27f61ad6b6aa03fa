// OutTextXY: where the text goes for each justification, what it costs, how
// it is clipped, and the fallback of a font without data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fonts/ink.h"
#include "platform/kernel/font.h"

namespace tahlos {
namespace {

using fonttest::Box;
using fonttest::InkOf;

// One row of the table: a justification pair, a size, and the offset of the ink's upper left
// corner from the point passed to OutTextXY. Negative offsets mean the text reaches left of the
// point or above it.
struct JustifyCase {
  int h, v;
  int size;
  int left, top;  // expected ink corner relative to the reference point
};

class Font0Justify : public ::testing::TestWithParam<JustifyCase> {};

// Two full blocks: the ink is exactly the text's box.
TEST_P(Font0Justify, PlacesTheBoxAroundTheReferencePoint) {
  const JustifyCase c = GetParam();
  const Box ink = InkOf(DefaultFont, c.size, c.h, c.v, 300, 200, "\xDB\xDB");
  EXPECT_EQ(ink.x1, 300 + c.left);
  EXPECT_EQ(ink.y1, 200 + c.top);
  // Two cells of 8 by 8 pixels, scaled by the size: at size 2 the ink is 32 wide and 16 high.
  EXPECT_EQ(ink.W(), 16 * c.size);
  EXPECT_EQ(ink.H(), 8 * c.size);
}

// Centring moves the box back by half its extent, right and bottom justification by all of it.
// Centred at size 2, the 32 by 16 box starts at -16, -8. With RightText and BottomText at size 1
// the 16 by 8 box covers 284 to 299 and 192 to 199, so the reference point itself stays just
// outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, Font0Justify,
    ::testing::Values(JustifyCase{LeftText, TopText, 1, 0, 0},
                      JustifyCase{LeftText, CenterText, 1, 0, -4},
                      JustifyCase{CenterText, CenterText, 1, -8, -4},
                      JustifyCase{CenterText, CenterText, 2, -16, -8},
                      JustifyCase{RightText, BottomText, 1, -16, -8},
                      JustifyCase{CenterText, TopText, 2, -16, 0}));

struct StrokedCase {
  int font, size;
};

// Each font and size in the table runs through all the StrokedJustify tests, so a new row has to
// satisfy every one of them.
class StrokedJustify : public ::testing::TestWithParam<StrokedCase> {};

TEST_P(StrokedJustify, CentredTextIsCentredOnThePoint) {
  const StrokedCase c = GetParam();
  // "H" and "0" are symmetric about their middles.
  for (const char* text : {"H", "0", "HH"}) {
    const Box ink = InkOf(c.font, c.size, CenterText, CenterText, 320, 240, text);
    // An empty Box has its middle at (kScreenW - 1) / 2 and (kScreenH - 1) / 2. On a 640 by 480
    // screen that is 319.5 and 239.5, which would pass both checks below without a pixel drawn.
    ASSERT_FALSE(ink.Empty());
    // Dividing by 2.0 keeps the half pixel of an even width: ink from 313 to 326 has its middle at
    // 319.5.
    EXPECT_NEAR((ink.x1 + ink.x2) / 2.0, 320, 1.5) << text;
    EXPECT_NEAR((ink.y1 + ink.y2) / 2.0, 240, 1.0) << text;
  }
}

TEST_P(StrokedJustify, LeftTextStartsAtXWithItsMiddleAtY) {
  const StrokedCase c = GetParam();
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(c.font, HorizDir, c.size);
  // This kernel only measures, while InkOf draws on one of its own, so both need the same font and
  // size. A width of 20 gives a margin of 6, and the ink may then start anywhere from 100 to 106.
  const int margin = k->TextWidth("H") / 4 + 1;  // the glyph's side bearing
  const Box ink = InkOf(c.font, c.size, LeftText, CenterText, 100, 240, "HH");
  EXPECT_GE(ink.x1, 100);
  EXPECT_LE(ink.x1, 100 + margin);
  EXPECT_NEAR((ink.y1 + ink.y2) / 2.0, 240, 1.0);
}

TEST_P(StrokedJustify, CapitalsSitOnTheBottomAndHangFromTheTop) {
  const StrokedCase c = GetParam();
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(c.font, HorizDir, c.size);
  // For a stroked font the height is the distance from the top line to the baseline, and strokes
  // lie on both. A height of 20 therefore inks rows 100 to 120, which is 21 rows, while a font 0
  // cell of height 8 has just 8.
  const int h = k->TextHeight("H");
  const Box top = InkOf(c.font, c.size, LeftText, TopText, 100, 100, "H");
  EXPECT_EQ(top.y1, 100);
  EXPECT_EQ(top.y2, 100 + h);
  const Box bottom = InkOf(c.font, c.size, LeftText, BottomText, 100, 300, "H");
  // BottomText puts the baseline on the reference row itself, unlike font 0, whose last row is the
  // one above it.
  EXPECT_EQ(bottom.y2, 300);
  EXPECT_EQ(bottom.y1, 300 - h);
  // The box is as wide as the text's ink and its side bearings.
  const Box right = InkOf(c.font, c.size, RightText, TopText, 400, 100, "H");
  EXPECT_LE(right.x2, 400);
  EXPECT_GE(right.x2, 400 - k->TextWidth("H") / 4 - 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, StrokedJustify,
                         ::testing::Values(StrokedCase{SmallFont, 5}, StrokedCase{SmallFont, 0},
                                           StrokedCase{LCOMFont, 1}, StrokedCase{LCOMFont, 4},
                                           StrokedCase{TSCRFont, 3}, StrokedCase{TSCRFont, 8}));

// Starting from 0 makes size 1 prove a positive height and width, and each later size must be
// strictly larger than the one before.
TEST(StrokedSizes, GrowWithTheSize) {
  auto k = fonttest::FreshKernel();
  for (int font : {SmallFont, TSCRFont, LCOMFont}) {
    int last_h = 0, last_w = 0;
    for (int size = 1; size <= 10; ++size) {
      k->SetTextStyle(font, HorizDir, size);
      EXPECT_GT(k->TextHeight("H"), last_h) << font << " size " << size;
      // The script face's size 1 is set with its letters apart (the duel's caption).
      if (font != TSCRFont || size != 2) {
        // Only the step from size 1 to 2 of the script face is exempt. last_w is still updated
        // there, so its size 3 is compared with size 2.
        EXPECT_GT(k->TextWidth("Hello"), last_w) << font << " size " << size;
      }
      last_h = k->TextHeight("H");
      last_w = k->TextWidth("Hello");
    }
  }
}

TEST(Fallback, AStrokedFontWithoutDataIsFont0Size1) {
  // Fonts 1, 3..6 and 9, 10 have no outlines here.
  for (int font : {1, 3, 4, 6, 9, 10}) {
    auto k = fonttest::FreshKernel();
    // The size asked for must be dropped along with the font: at size 5, font 0 would measure 40
    // by 80 here instead of 8 by 16.
    k->SetTextStyle(font, HorizDir, 5);
    EXPECT_EQ(k->TextHeight("Ab"), 8) << font;
    EXPECT_EQ(k->TextWidth("Ab"), 16) << font;
    k->SetTextJustify(LeftText, TopText);
    k->OutTextXY(40, 40, "Ab");

    auto expected = fonttest::FreshKernel();
    // No justification is set on this kernel, so the pictures match only if a fresh kernel starts
    // out with LeftText and TopText.
    expected->SetTextStyle(DefaultFont, HorizDir, 1);
    expected->OutTextXY(40, 40, "Ab");
    EXPECT_TRUE(std::equal(k->Pixels(), k->Pixels() + kScreenW * kScreenH, expected->Pixels()))
        << font;
  }
}

TEST(Fallback, LeavesTheFontsWithDataAlone) {
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(LCOMFont, HorizDir, 4);
  // The fallback has a height of 8, so anything taller shows that the stroked face is really in
  // use.
  EXPECT_GT(k->TextHeight("H"), 8);
  EXPECT_NE(font::FaceOf(SmallFont), nullptr);
  EXPECT_NE(font::FaceOf(TSCRFont), nullptr);
  EXPECT_NE(font::FaceOf(LCOMFont), nullptr);
  EXPECT_EQ(font::FaceOf(3), nullptr);
}

// Drawn through a viewport, text keeps exactly the pixels it has on the full
// screen inside the viewport, and none outside.
struct ClipCase {
  // Negative coordinates start the text left of the viewport or above it.
  int font, size;
  int x, y;  // relative to the viewport (100, 100)-(159, 139)
  const char* text;
};

class Clip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clip, KeepsOnlyWhatFallsInsideTheViewport) {
  const ClipCase c = GetParam();
  auto clipped = fonttest::FreshKernel();
  // The viewport is 60 by 40 pixels and clips. It also moves the origin, which is why the
  // unclipped copy below adds 100 to both coordinates.
  clipped->SetViewPort(100, 100, 159, 139, true);
  clipped->SetTextStyle(c.font, HorizDir, c.size);
  clipped->SetTextJustify(LeftText, CenterText);
  clipped->OutTextXY(c.x, c.y, c.text);

  auto full = fonttest::FreshKernel();
  full->SetTextStyle(c.font, HorizDir, c.size);
  full->SetTextJustify(LeftText, CenterText);
  full->OutTextXY(100 + c.x, 100 + c.y, c.text);

  int inside = 0, outside = 0;
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const bool in = x >= 100 && x <= 159 && y >= 100 && y <= 139;
      if (in) {
        ASSERT_EQ(clipped->At(x, y), full->At(x, y)) << x << "," << y;
        inside += full->At(x, y) != 0;
      } else {
        ASSERT_EQ(clipped->At(x, y), 0) << x << "," << y;
        outside += full->At(x, y) != 0;
      }
    }
  }
  // Without these two counts a text lying wholly inside or wholly outside would pass the pixel
  // comparison and prove nothing about clipping.
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);  // the case really crosses an edge
}

// The cases cross the right, left, bottom and top edges. "XYZ" at -12, 0 covers columns 88 to 111
// and rows 96 to 103: X is lost, Y keeps its right half, Z all its columns, and the upper four
// rows go.
INSTANTIATE_TEST_SUITE_P(Edges, Clip,
                         ::testing::Values(ClipCase{DefaultFont, 2, 30, 20, "ABCDE"},
                                           ClipCase{DefaultFont, 1, -12, 0, "XYZ"},
                                           ClipCase{LCOMFont, 4, -20, 20, "Wobble"},
                                           ClipCase{TSCRFont, 5, 10, 38, "Tg"},
                                           ClipCase{SmallFont, 5, 40, -2, "Quit"}));

// Sums what the kernel reports and never resets, so expectations after a second text include the
// first. Calls are counted apart from operations because one call can carry several.
class CountingSink : public WorkSink {
 public:
  void Work(uint32_t op_count, uint32_t pixel_count) override {
    calls += 1;
    ops += op_count;
    pixels += pixel_count;
  }
  int calls = 0;
  uint64_t ops = 0, pixels = 0;
};

TEST(Work, OneOperationWithThePixelsWritten) {
  auto k = fonttest::FreshKernel();
  CountingSink sink;
  k->SetWorkSink(&sink);
  k->SetTextStyle(DefaultFont, HorizDir, 1);
  k->OutTextXY(10, 10, "\xDB\xDB");
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.ops, 1u);
  // Two full cells of 64 pixels. The single block at size 2 below adds 16 by 16, or 256.
  EXPECT_EQ(sink.pixels, 128u);

  k->SetTextStyle(DefaultFont, HorizDir, 2);
  k->OutTextXY(10, 30, "\xDB");
  EXPECT_EQ(sink.pixels, 128u + 256u);

  k->SetTextStyle(LCOMFont, HorizDir, 4);
  k->OutTextXY(-500, 10, "far off the screen");
  // Text that lands wholly off the screen still reports its call, with no pixels.
  EXPECT_EQ(sink.calls, 3);
  EXPECT_EQ(sink.pixels, 128u + 256u);
}

TEST(Colour, TextIsDrawnInTheDrawingColour) {
  auto k = fonttest::FreshKernel();
  k->SetColor(LightRed);
  k->SetTextStyle(SmallFont, HorizDir, 5);
  k->OutTextXY(50, 50, "Pozor!");
  k->SetTextStyle(DefaultFont, HorizDir, 1);
  k->OutTextXY(50, 100, "Pozor!");
  int lit = 0;
  for (fonttest::Point p : fonttest::InkPixels(*k)) {
    // InkPixels returns every pixel that is not 0, so a stray shade at a stroke's edge would fail
    // here too. The count afterwards rules out a pass on a blank screen.
    EXPECT_EQ(k->At(p.x, p.y), LightRed);
    ++lit;
  }
  EXPECT_GT(lit, 40);
}

// Accented letters of code page 852 in the stroked fonts: the base letter's
// strokes plus the accent's, which sits above (or below) it.
TEST(Accents, ComposeTheBaseLetterAndItsAccent) {
  // A byte without an accent, such as Q, must come back as its own base with Accent::None. The
  // bytes are unsigned because those above 0x7F would be negative in a signed char.
  const struct {
    uint8_t byte;
    char base;
    font::Accent accent;
  } cases[] = {{0xA0, 'a', font::Accent::Acute},  {0xD8, 'e', font::Accent::Caron},
               {0x85, 'u', font::Accent::Ring},   {0xFD, 'r', font::Accent::Caron},
               {0xA5, 'a', font::Accent::Ogonek}, {0x8B, 'o', font::Accent::DoubleAcute},
               {0xBE, 'z', font::Accent::Dot},    {0xB5, 'A', font::Accent::Acute},
               {'Q', 'Q', font::Accent::None}};
  for (auto c : cases) {
    EXPECT_EQ(font::Compose(c.byte).base, c.base) << int(c.byte);
    EXPECT_EQ(font::Compose(c.byte).accent, c.accent) << int(c.byte);
  }
}

// The same letter without and with its mark; above tells which edge of the ink box the mark has to
// push out.
struct AccentCase {
  const char* plain;
  const char* accented;
  bool above;
};

class AccentPlacement : public ::testing::TestWithParam<AccentCase> {};

TEST_P(AccentPlacement, AddsInkOnlyAboveOrBelowTheLetter) {
  const AccentCase c = GetParam();
  for (int font : {SmallFont, LCOMFont, TSCRFont}) {
    auto plain = fonttest::FreshKernel();
    auto accented = fonttest::FreshKernel();
    for (Kernel* k : {plain.get(), accented.get()}) {
      k->SetTextStyle(font, HorizDir, 7);
      k->SetTextJustify(LeftText, TopText);
    }
    plain->OutTextXY(100, 100, c.plain);
    accented->OutTextXY(100, 100, c.accented);
    // The accent must not change the advance, or accented words would be spaced differently from
    // plain ones.
    EXPECT_EQ(plain->TextWidth(c.plain), accented->TextWidth(c.accented));
    const Box base = fonttest::InkBox(*plain);
    const Box all = fonttest::InkBox(*accented);
    if (c.above) {
      // The mark has to rise at least two rows over the letter: if the plain ink starts at row
      // 100, the accented ink must start at 98 or higher up. The bottom edge may not move.
      EXPECT_LT(all.y1, base.y1 - 1) << c.plain << " font " << font;
      EXPECT_EQ(all.y2, base.y2) << c.plain << " font " << font;
    } else {
      EXPECT_GT(all.y2, base.y2) << c.plain << " font " << font;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, AccentPlacement,
                         ::testing::Values(AccentCase{"a", "\xA0", true},
                                           AccentCase{"E", "\xB7", true},
                                           AccentCase{"u", "\x85", true},
                                           AccentCase{"Z", "\xBD", true},
                                           AccentCase{"e", "\xA9", false},
                                           AccentCase{"C", "\x80", false}));

TEST(Accents, AnAccentedIHasNoDot) {
  // The dot of i is replaced by the acute: the accented letter has no ink in
  // the dot's rows beside the accent's own, which slopes.
  for (int font : {SmallFont, LCOMFont}) {
    auto dotted = fonttest::FreshKernel();
    auto acute = fonttest::FreshKernel();
    for (Kernel* k : {dotted.get(), acute.get()}) k->SetTextStyle(font, HorizDir, 10);
    dotted->OutTextXY(100, 100, "i");
    acute->OutTextXY(100, 100, "\xA1");
    const Box d = fonttest::InkBox(*dotted);
    // The stem alone: everything below the dot's gap.
    auto stem_only = [&](const Kernel& k, int from_y) {
      int n = 0;
      for (fonttest::Point p : fonttest::InkPixels(k)) n += p.y >= from_y;
      return n;
    };
    // The cap line is drawn at row 100, and the top of the small letters lies lower by the scaled
    // difference of the two. StrokeScale is in percent: a difference of 10 at a scale of 250 gives
    // row 125. Multiplying before dividing keeps the fraction until the end.
    const int stem_top = 100 + (font::FaceOf(font)->x_top - font::FaceOf(font)->cap_top) *
                                   font::StrokeScale(font, 10) / 100;
    EXPECT_EQ(stem_only(*dotted, stem_top), stem_only(*acute, stem_top)) << font;
    // The dot's pixels are gone: at the dot's middle row only the accent is lit.
    int dot_row_dotted = 0, dot_row_acute = 0;
    // The dot is the highest ink of the plain i, so one row below the top of its box still falls
    // within the dot.
    const int dot_y = d.y1 + 1;
    for (int x = 0; x < kScreenW; ++x) {
      dot_row_dotted += dotted->At(x, dot_y) != 0;
      dot_row_acute += acute->At(x, dot_y) != 0;
    }
    EXPECT_GT(dot_row_dotted, 0);
    // Fewer pixels rather than none, because the acute's own stroke may cross this row.
    EXPECT_LT(dot_row_acute, dot_row_dotted) << font;
  }
}

}  // namespace
}  // namespace tahlos
