// The show's own texts fit where the screens put them, in the sizes the
// stroked fonts have.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "fonts/ink.h"

namespace tahlos {
namespace {

using fonttest::Box;
using fonttest::InkOf;
using fonttest::Point;

std::vector<Point> InkPoints(int font, int size, int h, int v, int x, int y, std::string_view text) {
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(font, HorizDir, size);
  k->SetTextJustify(h, v);
  k->OutTextXY(x, y, text);
  return fonttest::InkPixels(*k);
}

int Width(int font, int size, std::string_view text) {
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(font, HorizDir, size);
  return k->TextWidth(text);
}

int Height(int font, int size) {
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(font, HorizDir, size);
  return k->TextHeight("H");
}

void ExpectInside(const Box& ink, int x1, int y1, int x2, int y2, const std::string& what) {
  ASSERT_FALSE(ink.Empty()) << what;
  EXPECT_GE(ink.x1, x1) << what;
  EXPECT_GE(ink.y1, y1) << what;
  EXPECT_LE(ink.x2, x2) << what;
  EXPECT_LE(ink.y2, y2) << what;
}

TEST(Fit, DrawNumbersStayInsideTheirBox) {
  // The box's border is flood-filled from inside, so no number may touch it.
  EXPECT_LE(Height(TSCRFont, 3), 37);
  for (int n = 1; n <= 100; ++n) {
    const std::string text = std::to_string(n);
    EXPECT_LE(Width(TSCRFont, 3, text), 37) << n;
    ExpectInside(InkOf(TSCRFont, 3, CenterText, CenterText, 180, 260, text), 162, 242, 198, 278, text);
  }
}

TEST(Fit, QuitDialogLinesFitTheDialogAndEachOther) {
  const struct {
    const char* text;
    int y;
  } lines[] = {{"Opravdu chcete skoncit?", 20}, {"( 'a' = ano, 'n' = ne )", 55},
               {"Pozor! Pokud ano,", 80},       {"tato hra se uz nikdy", 105},
               {"nebude moci opakovat!", 130},  {"( Tazena cisla budou v", 155},
               {"jinem poradi )", 180}};
  int last_bottom = 220;
  for (auto line : lines) {
    EXPECT_LE(Width(SmallFont, 5, line.text), 200) << line.text;
    // The dialog's viewport is (320, 220)-(520, 430).
    const Box ink = InkOf(SmallFont, 5, CenterText, CenterText, 420, 220 + line.y, line.text);
    ExpectInside(ink, 321, 221, 519, 429, line.text);
    EXPECT_GT(ink.y1, last_bottom) << line.text;
    last_bottom = ink.y2;
  }
}

// Signed distance of p from the edge a->b, positive on the left of a
// clockwise outline (inside).
double Inside(double px, double py, double ax, double ay, double bx, double by) {
  const double ex = bx - ax, ey = by - ay;
  return ((px - ax) * ey - (py - ay) * ex) / std::hypot(ex, ey) * -1.0;
}

TEST(Fit, StopFitsInsideTheSign) {
  EXPECT_LE(Width(LCOMFont, 3, "STOP"), 72);
  const double octagon[][2] = {{85, 384}, {115, 384}, {136, 405}, {136, 435},
                               {115, 456}, {85, 456}, {64, 435},  {64, 405}};
  const std::vector<Point> ink = InkPoints(LCOMFont, 3, CenterText, CenterText, 102, 415, "STOP");
  ASSERT_FALSE(ink.empty());
  for (Point p : ink) {
    for (int e = 0; e < 8; ++e) {
      const auto& a = octagon[e];
      const auto& b = octagon[(e + 1) % 8];
      // Clear of the 3-pixel border line along each edge.
      ASSERT_GE(Inside(p.x, p.y, a[0], a[1], b[0], b[1]), 2.0) << p.x << "," << p.y << " edge " << e;
    }
  }
}

TEST(Fit, WaitingCountStaysWhereItsEraseReaches) {
  // Each count is erased by a filled disk of radius 16 around (598, 356).
  for (int n = 0; n <= 20; ++n) {
    for (Point p : InkPoints(LCOMFont, 3, CenterText, CenterText, 598, 351, std::to_string(n))) {
      ASSERT_LE(std::hypot(p.x - 598, p.y - 356), 15.5) << n << " at " << p.x << "," << p.y;
    }
  }
}

TEST(Fit, CreditLinesFitTheScreenWithTheirShadows) {
  const char* uppers[] = {"You have played", "Based on the show by", "C A S T", "Player 20",
                          "Lottery cards made by", "Sound Effects by", "Visual Effects by",
                          "Screenplay by", "Special thanks to", "Distributed by",
                          "(c) Velmark Games Entertainment", "Coming soon", "Good Bye !"};
  const char* lowers[] = {"VORKAN BINGO II", "TV Modra Vlna", "( In alphabetical order )",
                          "Milos Kracik", "TV Modra Vlna & Milos Kracik", "Marta Kolibova",
                          "Velmark Games Entertainment", "1996", "VORKAN BINGO III",
                          "See you next year !"};
  // Layers 1..4 stand at (320 - 2i, 220 + 2i) and (320 - 2i, 260 + 2i).
  int upper_bottom = 0, lower_top = kScreenH;
  for (const char* text : uppers) {
    EXPECT_LE(Width(LCOMFont, 4, text), 632) << text;
    const Box first = InkOf(LCOMFont, 4, CenterText, CenterText, 318, 222, text);
    const Box last = InkOf(LCOMFont, 4, CenterText, CenterText, 312, 228, text);
    ExpectInside(first, 0, 0, kScreenW - 1, kScreenH - 1, text);
    ExpectInside(last, 0, 0, kScreenW - 1, kScreenH - 1, text);
    upper_bottom = std::max(upper_bottom, last.y2);
  }
  for (const char* text : lowers) {
    EXPECT_LE(Width(LCOMFont, 4, text), 632) << text;
    const Box first = InkOf(LCOMFont, 4, CenterText, CenterText, 318, 262, text);
    const Box last = InkOf(LCOMFont, 4, CenterText, CenterText, 312, 268, text);
    ExpectInside(first, 0, 0, kScreenW - 1, kScreenH - 1, text);
    ExpectInside(last, 0, 0, kScreenW - 1, kScreenH - 1, text);
    lower_top = std::min(lower_top, first.y1);
  }
  EXPECT_LT(upper_bottom, lower_top);
}

TEST(Fit, OpeningCaptionsFitTheScreenAndEachOther) {
  // Studio name, font 7 size 8, layers from (320, 30) to (311, 39).
  const Box studio_top = InkOf(TSCRFont, 8, CenterText, CenterText, 320, 30, "Velmark");
  const Box studio_low = InkOf(TSCRFont, 8, CenterText, CenterText, 311, 39, "Velmark");
  ExpectInside(studio_top, 0, 0, kScreenW - 1, kScreenH - 1, "Velmark");
  // "uvádí", font 8 size 5, layers from (320, 90) to (316, 94).
  const Box presents = InkOf(LCOMFont, 5, CenterText, CenterText, 320, 90, "uv\xA0" "d\xA1");
  EXPECT_LT(studio_low.y2, presents.y1);
  const char* third = "z\xA0" "bavnou hru z produkce";
  ExpectInside(InkOf(LCOMFont, 5, CenterText, CenterText, 320, 150, third), 0, 0, 639, 479, third);
  ExpectInside(InkOf(LCOMFont, 5, CenterText, CenterText, 316, 154, third), 0, 0, 639, 479, third);
  const char* notice = "Distribuce Velmark Games Entertainment  (c) 1996  Vsechna prava vyhrazena";
  ExpectInside(InkOf(LCOMFont, 1, CenterText, CenterText, 320, 450, notice), 0, 0, 639, 479, notice);
}

// Wheel of fortune: polar points around (140, 160) of its drawing area.
Point Polar(double angle, double radius) {
  const double a = angle * std::numbers::pi / 180.0;
  return {int(std::round(std::sin(a) * radius)) + 140, int(std::round(std::cos(a) * radius)) + 160};
}

TEST(Fit, WheelLabelsStayInsideTheirSectors) {
  const struct {
    const char* label;
    int inset;
  } labels[] = {{"45.000", 15}, {"2x", 15},    {"15.000", 20}, {"BANKROT", 22},
                {"60.000", 15}, {"BONUS", 15}, {"30.000", 15}, {"ZNOVU", 15}};
  // The wheel's lines, to see that no label touches them.
  auto wheel = fonttest::FreshKernel();
  wheel->SetViewPort(280, 180, 560, 470, true);
  wheel->Circle(140, 160, 125);
  wheel->Circle(140, 160, 105);
  for (int i = 0; i < 16; ++i) {
    const Point p = Polar(22.5 * i, 125);
    wheel->Line(140, 160, p.x, p.y);
  }
  for (int o = 1; o <= 8; ++o) {
    for (int sector : {o, o + 8}) {
      const Point at = Polar(22.5 * sector + 11.25, 105 - labels[o - 1].inset);
      auto k = fonttest::FreshKernel();
      k->SetViewPort(280, 180, 560, 470, true);
      k->SetTextStyle(SmallFont, HorizDir, 0);
      k->SetTextJustify(CenterText, CenterText);
      k->OutTextXY(at.x, at.y, labels[o - 1].label);
      const std::vector<Point> ink = fonttest::InkPixels(*k);
      ASSERT_FALSE(ink.empty());
      const double from = 22.5 * sector, to = 22.5 * (sector + 1);
      for (Point p : ink) {
        const std::string where = std::string(labels[o - 1].label) + " in sector " +
                                  std::to_string(sector) + " at " + std::to_string(p.x) + "," +
                                  std::to_string(p.y);
        ASSERT_EQ(wheel->At(p.x, p.y), 0) << where;
        const double dx = p.x - 420, dy = p.y - 340;
        ASSERT_LT(std::hypot(dx, dy), 104.0) << where;
        double angle = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
        while (angle < from - 1e-9) angle += 360.0;
        ASSERT_LE(angle, to) << where;
      }
    }
  }
}

TEST(Fit, MoneyDigitsFitTheirBoxes) {
  // A digit is written 3 pixels right of its box's left edge, centred on the
  // row 4 pixels below its top; the box's lines are shared with its
  // neighbours, so the digit keeps to the inside.
  const int left = 306, top = 5;
  for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-"}) {
    ExpectInside(InkOf(SmallFont, 0, LeftText, CenterText, left + 3, top + 4, digit), left + 1,
                 top + 1, left + 9, top + 9, digit);
  }
}

TEST(Fit, SingleDigitWinnersFitTheirStripCell) {
  // A winner's ticket number is centred one pixel above the middle of a
  // 10-pixel cell of the strip (365, 225)-(375, 235).
  for (int n = 1; n <= 9; ++n) {
    const std::string text = std::to_string(n);
    ExpectInside(InkOf(SmallFont, 0, CenterText, CenterText, 370, 229, text), 366, 226, 374, 234, text);
  }
}

struct NameCase {
  const char* name;
  int x, y;
  int x_limit;       // where the next thing on its right begins
  int y1, y2;        // the rows it may use
};

class FigureName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FigureName, FitsItsBox) {
  const NameCase c = GetParam();
  const Box ink = InkOf(LCOMFont, 1, LeftText, CenterText, c.x, c.y, c.name);
  ExpectInside(ink, c.x, c.y1, c.x_limit - 1, c.y2, c.name);
}

// Boxes are 200 x 70; a name must stay clear of the box's frame, of the
// prize label below it (font 0, centred 218 + 78(i - 1)) and of its partner
// line.
INSTANTIATE_TEST_SUITE_P(
    MainScreen, FigureName,
    ::testing::Values(NameCase{"JEDNA LINIE", 292, 185, 417, 173, 213},
                      NameCase{"CTYRI ROHY", 292, 263, 417, 251, 291},
                      NameCase{"DVE LINIE", 292, 341, 417, 329, 369},
                      NameCase{"SLOUPEC", 292, 419, 417, 407, 447},
                      NameCase{"CENTROVANY", 496, 180, 625, 173, 189},
                      NameCase{"   KRIZ", 496, 200, 625, 191, 213},
                      NameCase{"DIAGONALNI", 496, 258, 625, 251, 267},
                      NameCase{"   KRIZ", 496, 278, 625, 269, 291},
                      NameCase{"BINGO", 508, 351, 576, 329, 369},  // the waiting ring at x 576..
                      NameCase{"MOZAIKA", 496, 424, 625, 407, 447},
                      NameCase{"HRACI KOSTKA", 476, 83, 625, 63, 114}));  // the dice grids at y 115

TEST(Fit, DuelTextsStayClearOfTheBells) {
  // Drawing area (220, 50)-(620, 150); bells' frames from y 30, domes of
  // radius 15 around (50 + 75(k - 1), 50).
  const char* caption = "Soutezi los cislo 20 a 19";
  ExpectInside(InkOf(TSCRFont, 1, CenterText, CenterText, 420, 60, caption), 220, 50, 619, 79, caption);
  for (int k = 1; k <= 6; ++k) {
    const int cx = 220 + 50 + 75 * (k - 1), cy = 100;
    for (Point p : InkPoints(LCOMFont, 2, CenterText, CenterText, cx, cy, std::to_string(k))) {
      ASSERT_LE(std::hypot(p.x - cx, p.y - cy), 13.5) << "bell " << k;
    }
  }
}

// The pixels a text leaves in the duel's drawing area, written from x on.
std::set<std::pair<int, int>> DuelInk(int h, int x, std::string_view text) {
  auto k = fonttest::FreshKernel();
  k->SetViewPort(220, 50, 620, 150, true);
  k->SetTextStyle(TSCRFont, HorizDir, 1);
  k->SetTextJustify(h, CenterText);
  k->OutTextXY(x, 10, text);
  std::set<std::pair<int, int>> ink;
  for (Point p : fonttest::InkPixels(*k)) ink.insert({p.x - 220, p.y - 50});
  return ink;
}

std::set<std::pair<int, int>> Without(const std::set<std::pair<int, int>>& all,
                                      const std::set<std::pair<int, int>>& part) {
  std::set<std::pair<int, int>> rest;
  std::set_difference(all.begin(), all.end(), part.begin(), part.end(), std::inserter(rest, rest.end()));
  return rest;
}

TEST(Fit, DuelCaptionPutsEachTicketNumberInsideItsTurnMarker) {
  // The caption is centred at (200, 10); the turn markers are the rectangles
  // (245, 5)-(260, 25) and (285, 5)-(300, 25), drawn over it and erased in
  // colour 0 when the turn passes. Inside each marker stands its ticket's
  // number and nothing else, clear of the marker's lines.
  const struct {
    int x1, x2;
  } markers[] = {{245, 260}, {285, 300}};
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(TSCRFont, HorizDir, 1);
  for (int first = 1; first <= 20; ++first) {
    for (int second = 1; second <= 20; ++second) {
      if (first == second) continue;
      const std::string prefix = "Soutezi los cislo ", one = std::to_string(first);
      const std::string caption = prefix + one + " a " + std::to_string(second);
      // The same caption written from its left end, so that its beginnings
      // leave the very same pixels.
      const int left = 200 - k->TextWidth(caption) / 2;
      const auto ink = DuelInk(CenterText, 200, caption);
      ASSERT_EQ(DuelInk(LeftText, left, caption), ink) << caption;
      const auto numbers = std::array{
          Without(DuelInk(LeftText, left, prefix + one), DuelInk(LeftText, left, prefix)),
          Without(ink, DuelInk(LeftText, left, prefix + one + " a "))};
      for (int m = 0; m < 2; ++m) {
        ASSERT_FALSE(numbers[m].empty()) << caption;
        std::set<std::pair<int, int>> framed;
        for (auto [x, y] : ink) {
          const bool on_line = (x == markers[m].x1 || x == markers[m].x2) || y == 5 || y == 25;
          const bool within = x >= markers[m].x1 && x <= markers[m].x2 && y >= 5 && y <= 25;
          if (within && on_line) ADD_FAILURE() << caption << ": ink on marker " << m + 1 << " at " << x << "," << y;
          if (within) framed.insert({x, y});
        }
        EXPECT_EQ(framed, numbers[m]) << caption << ": marker " << m + 1;
      }
    }
  }
}

TEST(Fit, WheelCaptionStaysAboveTheWheel) {
  // Drawing area (280, 180)-(560, 470); the wheel's top is 35 pixels down.
  const char* caption = "Soutezi los cislo 20";
  ExpectInside(InkOf(LCOMFont, 1, CenterText, CenterText, 420, 195, caption), 280, 180, 559, 213,
               caption);
}

}  // namespace
}  // namespace tahlos
