// Pictures of the fonts for a person to look at (fonts-sampler.png and
// fonts-in-place.png in the build tree), and what they must show: each
// sample's glyphs in their boxes along its line, in its colour, apart from
// the other samples, and nothing else; the show's texts in place without
// crossing the lines around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fonts/ink.h"
#include "platform/record/png.h"

namespace tahlos {
namespace {

using fonttest::Box;
using fonttest::Point;

struct Sample {
  int font, size, color, x, y;
  std::string text;
};

// Every byte of code page 852 in font 0, then the show's words, digits and
// accented letters in each face at the sizes the show uses.
std::vector<Sample> Samples() {
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  std::vector<Sample> samples;
  for (int row = 0; row < 4; ++row) samples.push_back({DefaultFont, 1, White, 4, 4 + 10 * row, all.substr(row * 64, 64)});
  const Sample words[] = {
      {DefaultFont, 2, Yellow, 4, 46, "Los cislo \x1b 12 \xD8\xE7\x9F\xFD\xA7\x85"},
      {SmallFont, 0, LightCyan, 4, 66, "0123456789 BANKROT 2x ZNOVU BONUS 45.000 -250000"},
      {SmallFont, 5, White, 4, 80, "Opravdu chcete skoncit? ( 'a' = ano, 'n' = ne )"},
      {LCOMFont, 1, LightGreen, 4, 100, "JEDNA LINIE  CTYRI ROHY  CENTROVANY  HRACI KOSTKA"},
      {LCOMFont, 2, LightGray, 4, 116, "1 2 3 4 5 6  Soutezi los cislo 12"},
      {LCOMFont, 3, White, 4, 136, "STOP 20 Hello"},
      {LCOMFont, 4, LightCyan, 4, 160, "Based on the show by"},
      {LCOMFont, 5, Yellow, 4, 196, "uv\xA0" "d\xA1 z\xA0" "bavnou hru \xB7\xE6\xAC\xFC\xA6\xDE"},
      {TSCRFont, 1, White, 4, 240, "Soutezi los cislo 12 a 7"},
      {TSCRFont, 2, LightGreen, 300, 240, "v"},
      {TSCRFont, 3, White, 4, 262, "1 22 100 Tahu"},
      {TSCRFont, 5, LightGreen, 4, 290, "Milose Kracika \xA0\xD8\xA1"},
      {TSCRFont, 8, LightRed, 4, 340, "Velmark"},
      {LCOMFont, 10, LightMagenta, 300, 340, "\xB5\xD8\xA5\x88\xD1"},
      {SmallFont, 10, Yellow, 4, 420, "\xE6\xD4\x9C\x95\x96\x80\x87\x8A\x99\xBD"},
  };
  samples.insert(samples.end(), std::begin(words), std::end(words));
  return samples;
}

void Draw(Kernel& k, const Sample& s, std::string_view text, int x) {
  k.SetTextJustify(LeftText, TopText);
  k.SetColor(s.color);
  k.SetTextStyle(s.font, HorizDir, s.size);
  k.OutTextXY(x, s.y, text);
}

std::unique_ptr<Kernel> Alone(const Sample& s) {
  auto k = fonttest::FreshKernel();
  Draw(*k, s, s.text, s.x);
  return k;
}

// Where each glyph of a sample starts, and where the line ends; the text's
// height.
struct Layout {
  std::vector<int> pens;
  int height = 0;
};

Layout LayoutOf(const Sample& s) {
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(s.font, HorizDir, s.size);
  Layout l;
  for (size_t i = 0; i <= s.text.size(); ++i) l.pens.push_back(s.x + k->TextWidth(std::string_view(s.text).substr(0, i)));
  l.height = k->TextHeight(s.text);
  return l;
}

// Where the i-th glyph of a sample may put ink. Font 0 fills its cell, from
// its pen position to the next one and the text's height down. A stroked
// glyph stands between its pen positions from the cap line to the baseline,
// with room above for accents and below for descenders, and may reach a
// little past its advance where script letters join.
Box GlyphBox(const Sample& s, const Layout& l, size_t i) {
  const int left = l.pens[i], right = l.pens[i + 1] - 1, h = l.height;
  if (s.font == DefaultFont) return {left, s.y, right, s.y + h - 1};
  const int reach = h / 8 + 2;
  return {left - reach, s.y - h / 3 - 1, right + reach, s.y + h + 2 * h / 3 + 1};
}

std::vector<Point> GlyphInk(const Sample& s, const Layout& l, size_t i) {
  auto k = fonttest::FreshKernel();
  Draw(*k, s, std::string_view(s.text).substr(i, 1), l.pens[i]);
  return fonttest::InkPixels(*k);
}

bool Inside(const Box& b, Point p) { return p.x >= b.x1 && p.x <= b.x2 && p.y >= b.y1 && p.y <= b.y2; }

// Ink at p or a pixel beside it.
bool InkNear(const Kernel& k, Point p) {
  for (int x = std::max(p.x - 1, 0); x <= std::min(p.x + 1, kScreenW - 1); ++x)
    if (k.At(x, p.y) != 0) return true;
  return false;
}

// A blank and the no-break space draw nothing; every other byte is a glyph.
bool Blank(char c) { return c == ' ' || c == '\xFF'; }

TEST(Sampler, EachGlyphInksItsBoxAndBlanksNone) {
  for (const Sample& s : Samples()) {
    const Layout layout = LayoutOf(s);
    for (size_t i = 0; i < s.text.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "font " << s.font << " size " << s.size << " at " << s.y << ", glyph "
                                        << i << " (byte " << int(static_cast<unsigned char>(s.text[i])) << ")");
      const std::vector<Point> ink = GlyphInk(s, layout, i);
      if (Blank(s.text[i])) {
        EXPECT_TRUE(ink.empty());
        continue;
      }
      EXPECT_FALSE(ink.empty());
      const Box box = GlyphBox(s, layout, i);
      for (Point p : ink) ASSERT_TRUE(Inside(box, p)) << p.x << "," << p.y;
    }
  }
}

// A line's ink is its glyphs' ink, side by side at their pen positions (to a
// pixel, as the pen rounds once for the whole line): none falls outside
// their boxes and no glyph is left out.
TEST(Sampler, EachLineIsItsGlyphsSideBySide) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(::testing::Message() << "font " << s.font << " size " << s.size << " at " << s.y);
    const Layout layout = LayoutOf(s);
    const auto line = Alone(s);
    std::vector<Box> boxes;
    for (size_t i = 0; i < s.text.size(); ++i) boxes.push_back(GlyphBox(s, layout, i));
    for (Point p : fonttest::InkPixels(*line)) {
      const bool boxed = std::any_of(boxes.begin(), boxes.end(), [p](const Box& b) { return Inside(b, p); });
      ASSERT_TRUE(boxed) << p.x << "," << p.y;
    }
    for (size_t i = 0; i < s.text.size(); ++i)
      for (Point p : GlyphInk(s, layout, i)) ASSERT_TRUE(InkNear(*line, p)) << "glyph " << i << " at " << p.x << "," << p.y;
  }
}

// The picture holds every sample as it is alone, in its colour, none over
// another, on black.
TEST(Sampler, ThePictureIsTheSamplesApartOnBlack) {
  const std::vector<Sample> samples = Samples();
  auto picture = fonttest::FreshKernel();
  std::vector<std::unique_ptr<Kernel>> alone;
  for (const Sample& s : samples) {
    Draw(*picture, s, s.text, s.x);
    alone.push_back(Alone(s));
  }
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      int owners = 0, color = 0;
      for (size_t i = 0; i < samples.size(); ++i) {
        if (alone[i]->At(x, y) == 0) continue;
        ++owners;
        color = samples[i].color;
      }
      ASSERT_LE(owners, 1) << "samples meet at " << x << "," << y;
      ASSERT_EQ(picture->At(x, y), color) << x << "," << y;
    }
  }
  const std::string path = std::string(TAHLOS_BINARY_DIR) + "/fonts-sampler.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, *picture, &error)) << error;
}

// The wheel of fortune's points around (140, 160) of its viewport.
Point Polar(double angle, double radius) {
  const double rad = angle * 3.14159265358979 / 180.0;
  return {int(std::lround(std::sin(rad) * radius)) + 140, int(std::lround(std::cos(rad) * radius)) + 160};
}

// The lines around the show's stroked texts: the wheel's rings and spokes,
// the draw-number box, the STOP sign, the waiting ring and a money board row
// where the show has them; a figure's box and the quit dialog's frame moved
// aside, clear of the wheel's caption.
void DrawFrames(Kernel& k) {
  k.SetViewPort(280, 180, 560, 470, true);
  k.SetColor(LightGray);
  k.Circle(140, 160, 125);
  k.Circle(140, 160, 105);
  for (int i = 0; i < 16; ++i) {
    const Point p = Polar(22.5 * i, 125);
    k.Line(140, 160, p.x, p.y);
  }
  k.SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.SetColor(Brown);
  k.Rectangle(160, 240, 200, 280);
  k.SetColor(LightRed);
  const int oct[][2] = {{85, 384}, {115, 384}, {136, 405}, {136, 435}, {115, 456}, {85, 456}, {64, 435}, {64, 405}};
  for (int e = 0; e < 8; ++e) k.Line(oct[e][0], oct[e][1], oct[(e + 1) % 8][0], oct[(e + 1) % 8][1]);
  k.SetColor(Green);
  k.Circle(598, 356, 20);
  k.SetLineStyle(SolidLn, 0, NormWidth);
  k.SetColor(Brown);
  for (int b = 0; b < 8; ++b) {
    const int x = 230 + 10 * b + 3 * (b >= 2) + 3 * (b >= 5);
    k.Rectangle(x, 5, x + 10, 15);
  }
  k.SetColor(LightGray);
  k.Rectangle(10, 290, 210, 360);
  k.SetColor(DarkGray);
  k.Rectangle(9, 19, 211, 231);
}

// The texts in those places, in the show's fonts, sizes and justification.
void DrawTexts(Kernel& k) {
  const char* labels[] = {"45.000", "2x", "15.000", "BANKROT", "60.000", "BONUS", "30.000", "ZNOVU"};
  const int insets[] = {15, 15, 20, 22, 15, 15, 15, 15};
  k.SetViewPort(280, 180, 560, 470, true);
  k.SetTextStyle(SmallFont, HorizDir, 0);
  k.SetTextJustify(CenterText, CenterText);
  for (int o = 1; o <= 8; ++o) {
    k.SetColor(o % 2 ? Yellow : LightCyan);
    for (int sector : {o, o + 8}) {
      const Point p = Polar(22.5 * sector + 11.25, 105 - insets[o - 1]);
      k.OutTextXY(p.x, p.y, labels[o - 1]);
    }
  }
  k.SetColor(White);
  k.SetTextStyle(LCOMFont, HorizDir, 1);
  k.OutTextXY(140, 15, "Soutezi los cislo 17");
  k.SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
  k.SetTextStyle(TSCRFont, HorizDir, 3);
  k.OutTextXY(180, 260, "100");
  k.SetTextStyle(LCOMFont, HorizDir, 3);
  k.OutTextXY(102, 415, "STOP");
  k.SetColor(Yellow);
  k.OutTextXY(598, 351, "18");
  k.SetTextStyle(SmallFont, HorizDir, 0);
  k.SetTextJustify(LeftText, CenterText);
  k.OutTextXY(215, 8, " 1");
  k.SetColor(White);
  const char* digits = "-1250000";
  const int xs[] = {233, 243, 256, 266, 276, 289, 299, 309};
  for (int i = 0; i < 8; ++i) k.OutTextXY(xs[i], 9, std::string_view(digits + i, 1));
  k.SetColor(Green);
  k.SetTextStyle(LCOMFont, HorizDir, 1);
  k.OutTextXY(82, 305, "JEDNA LINIE");
  k.SetViewPort(10, 20, 210, 230, true);
  k.SetTextStyle(SmallFont, HorizDir, 5);
  k.SetTextJustify(CenterText, CenterText);
  const char* lines[] = {"Opravdu chcete skoncit?", "( 'a' = ano, 'n' = ne )", "Pozor! Pokud ano,",
                         "tato hra se uz nikdy", "nebude moci opakovat!", "( Tazena cisla budou v",
                         "jinem poradi )"};
  const int ys[] = {20, 55, 80, 105, 130, 155, 180};
  for (int i = 0; i < 7; ++i) {
    k.SetColor(i < 2 ? Yellow : White);
    k.OutTextXY(100, ys[i], lines[i]);
  }
  k.SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
}

// The picture is the lines with the texts among them: no text touches a line.
TEST(Sampler, TheTextsInPlaceLeaveTheirLinesAlone) {
  auto frames = fonttest::FreshKernel();
  DrawFrames(*frames);
  auto texts = fonttest::FreshKernel();
  DrawTexts(*texts);
  auto picture = fonttest::FreshKernel();
  DrawFrames(*picture);
  DrawTexts(*picture);
  ASSERT_FALSE(fonttest::InkPixels(*texts).empty());
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      ASSERT_FALSE(frames->At(x, y) != 0 && texts->At(x, y) != 0) << "a text crosses a line at " << x << "," << y;
      ASSERT_EQ(picture->At(x, y), frames->At(x, y) | texts->At(x, y)) << x << "," << y;
    }
  }
  const std::string path = std::string(TAHLOS_BINARY_DIR) + "/fonts-in-place.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, *picture, &error)) << error;
}

}  // namespace
}  // namespace tahlos
