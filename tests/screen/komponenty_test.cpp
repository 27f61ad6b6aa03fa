#include "screen/komponenty.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/graph.h"
#include "screen/pixels.h"

namespace tahlos {
namespace {

using namespace testing_screen;

class KomponentyTest : public ::testing::Test {
 protected:
  void SetUp() override { Gr().Reset(); }
};

// The pixels of one colour in a rectangle, as a mask.
std::vector<bool> Maska(int x1, int y1, int x2, int y2, int color) {
  std::vector<bool> m;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) m.push_back(Gr().At(x, y) == color);
  return m;
}

TEST_F(KomponentyTest, PrizeLabelsReadInFigureOrder) {
  struct Cena {
    int x, y;
    const char* text;
  };
  const Cena ceny[] = {
      {290, 218, "200.000,-"}, {290, 296, "300.000,-"}, {290, 374, "400.000,-"}, {290, 452, "200.000,-"},
      {498, 218, "500.000,-"}, {498, 296, "500.000,-"}, {498, 374, "1.000.000,-"}, {498, 452, "700.000,-"},
  };
  // Each label alone, as the prize's font, colour and justification give it.
  std::vector<std::vector<bool>> masky;
  std::vector<int> sirky;
  int vsechny = 0;
  for (const Cena& c : ceny) {
    Gr().Reset();
    SetColor(LightRed);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetTextJustify(LeftText, CenterText);
    OutTextXY(c.x, c.y, c.text);
    sirky.push_back(TextWidth(c.text));
    masky.push_back(Maska(c.x - 2, c.y - 8, c.x + sirky.back() + 2, c.y + 8, LightRed));
    vsechny += PocetBarvy(0, 0, 639, 479, LightRed);
  }
  ASSERT_GT(vsechny, 0);
  Gr().Reset();
  KresliKomponenty();
  for (size_t i = 0; i < std::size(ceny); ++i) {
    const Cena& c = ceny[i];
    EXPECT_EQ(Maska(c.x - 2, c.y - 8, c.x + sirky[i] + 2, c.y + 8, LightRed), masky[i]) << c.text;
  }
  // Nothing else of the screen at rest is light red.
  EXPECT_EQ(PocetBarvy(0, 0, 639, 479, LightRed), vsechny);
}

TEST_F(KomponentyTest, GridHasFiveByFiveSquareCells) {
  KresliSachovnici(50, 60, 20);
  for (int a = 0; a <= 5; ++a) {
    for (int t = 0; t <= 100; ++t) {
      EXPECT_EQ(Gr().At(50 + 20 * a, 60 + t), LightGray);
      EXPECT_EQ(Gr().At(50 + t, 60 + 20 * a), LightGray);
    }
  }
  EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), 6 * 101 * 2 - 36);
  const Obdelnik r = Rozsah();
  EXPECT_EQ(r.x2, 150);
  EXPECT_EQ(r.y2, 160);
}

TEST_F(KomponentyTest, TicketStripHasFiveBoxesAndItsLabel) {
  SetTextJustify(LeftText, CenterText);
  CisloLosuMriz(365, 225, 10);
  EXPECT_EQ(MimoObrys(365, 225, 415, 235, LightGray), 0);
  for (int a = 1; a <= 4; ++a)
    for (int y = 225; y <= 235; ++y) EXPECT_EQ(Gr().At(365 + 10 * a, y), LightGray);
  // "Los cislo" in the 8x8 font, 75 pixels to the left, centred on y + 5.
  const Obdelnik r = Rozsah();
  EXPECT_GE(r.x1, 290);
  EXPECT_LE(r.x1, 291);
  EXPECT_GT(PocetBarvy(290, 226, 362, 234, LightGray), 30);
  EXPECT_EQ(PocetNenulovych(290, 0, 362, 225), 0);
  EXPECT_EQ(PocetNenulovych(290, 235, 362, 479), 0);
}

TEST_F(KomponentyTest, FixedPartsAreAtTheirPlaces) {
  KresliKomponenty();
  // Box frames at rest, outermost light gray.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(MimoObrys(220, 170 + 78 * i, 420, 240 + 78 * i, LightGray), 0) << i;
    EXPECT_EQ(MimoObrys(428, 170 + 78 * i, 628, 240 + 78 * i, LightGray), 0) << i;
  }
  EXPECT_EQ(MimoObrys(428, 60, 628, 162, LightGray), 0);
  // The waiting-count ring, the draw-number box.
  EXPECT_EQ(Gr().At(598 + 20, 356), Green);
  EXPECT_EQ(Gr().At(598, 356 - 20), Green);
  EXPECT_EQ(MimoObrys(160, 240, 200, 280, Brown), 0);
  EXPECT_EQ(MimoObrys(161, 241, 199, 279, Brown), 0);
  // Icons at rest in green: the column's middle cell, the mosaic's second cell.
  EXPECT_EQ(Gr().At(245, 437), Green);
  EXPECT_EQ(Gr().At(452, 417), Green);
  EXPECT_EQ(Gr().At(442, 417), Black);
  // Die face icons: pips in green, edges light gray.
  EXPECT_EQ(Gr().At(452, 127), Green);
  EXPECT_EQ(MimoObrys(590, 115, 615, 140, LightGray), 0);
  // Captions and help lines are there.
  EXPECT_GT(PocetBarvy(160, 214, 200, 234, LightGray), 20);
  EXPECT_GT(PocetBarvy(428, 14, 635, 55, LightGray), 200);
  EXPECT_GT(PocetBarvy(476, 72, 620, 94, Green), 50);
}

}  // namespace
}  // namespace tahlos
