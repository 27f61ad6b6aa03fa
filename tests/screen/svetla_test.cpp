/*
 * Draws frames, dice and lit icons on an empty screen, then reads pixels and colour counts back
 * from the one kernel behind Gr(). The frame and dice tests compare outlines and corners with
 * fixed coordinates. The icon tests draw the 5 by 5 grid with KresliSachovnici before they light
 * it, since a light fills cells that the grid lines bound. Cells count from 1 along the rows, so 6
 * starts the second row and 13 is the centre.
 */
#include "screen/svetla.h"

#include <gtest/gtest.h>

#include "platform/kernel/graph.h"
#include "screen/komponenty.h"
#include "screen/pixels.h"

namespace tahlos {
namespace {

using namespace testing_screen;

class SvetlaTest : public ::testing::Test {
 protected:
  // The kernel outlives a single test, and the counts over the whole screen would take in whatever
  // an earlier one had drawn.
  void SetUp() override { Gr().Reset(); }
};

// Each outline lies one pixel inside the one before, so the border is four pixels thick: x 220 to
// 223 on the left and 417 to 420 on the right.
TEST_F(SvetlaTest, ActiveFrameIsFourNestedRectangles) {
  FrameComponent(2, 1, 4, BActive);
  EXPECT_EQ(MimoObrys(220, 248, 420, 318, Red), 0);
  EXPECT_EQ(MimoObrys(221, 249, 419, 317, LightRed), 0);
  EXPECT_EQ(MimoObrys(222, 250, 418, 316, DarkGray), 0);
  EXPECT_EQ(MimoObrys(223, 251, 417, 315, Yellow), 0);
  // Nothing inside the frame, nothing outside it.
  EXPECT_EQ(PocetNenulovych(224, 252, 416, 314), 0);
  // The extent of everything drawn must equal the outermost outline; a stray pixel beyond it would
  // widen these bounds.
  Obdelnik r = Rozsah();
  EXPECT_EQ(r.x1, 220);
  EXPECT_EQ(r.y1, 248);
  EXPECT_EQ(r.x2, 420);
  EXPECT_EQ(r.y2, 318);
}

TEST_F(SvetlaTest, FramesOfEveryBoxFollowTheGrid) {
  struct Pripad {
    uint8_t ktery, cast;
    int x0, y0;
  };
  // Boxes start at (220, 170) and repeat every 208 pixels across and 78 down: ktery 4 gives y =
  // 170 + 3 * 78 = 404, cast 2 gives x = 220 + 208 = 428.
  const Pripad pripady[] = {{1, 1, 220, 170}, {4, 1, 220, 404}, {1, 2, 428, 170}, {3, 2, 428, 326}};
  for (const Pripad& p : pripady) {
    Gr().Reset();
    FrameComponent(p.ktery, p.cast, 4, BDeActive);
    SCOPED_TRACE(::testing::Message() << "box " << int(p.ktery) << "," << int(p.cast));
    EXPECT_EQ(MimoObrys(p.x0, p.y0, p.x0 + 200, p.y0 + 70, LightGray), 0);
    EXPECT_EQ(MimoObrys(p.x0 + 1, p.y0 + 1, p.x0 + 199, p.y0 + 69, Brown), 0);
    EXPECT_EQ(MimoObrys(p.x0 + 2, p.y0 + 2, p.x0 + 198, p.y0 + 68, LightGray), 0);
    EXPECT_EQ(MimoObrys(p.x0 + 3, p.y0 + 3, p.x0 + 197, p.y0 + 67, Brown), 0);
  }
}

// The outer corners lie on a hexagon around (453, 90). For r 20 the side ones are 20 * cos 30 = 17
// across and 20 * sin 30 = 10 up or down, hence (470, 80); for r 22 the steps are 19 and 11, hence
// (472, 79).
TEST_F(SvetlaTest, DieOutlineHasItsCubeCorners) {
  struct Pripad {
    int r;
    // The centre comes first, then the corners clockwise from the upper right to the top. The
    // extent checks rely on this order: 5 is on the left side, 1 on the right, 6 the top, 3 the
    // bottom.
    int rohy[7][2];
  };
  const Pripad pripady[] = {
      {20, {{453, 90}, {470, 80}, {470, 100}, {453, 110}, {436, 100}, {436, 80}, {453, 70}}},
      {22, {{453, 90}, {472, 79}, {472, 101}, {453, 112}, {434, 101}, {434, 79}, {453, 68}}},
  };
  for (const Pripad& p : pripady) {
    Gr().Reset();
    KresliKostku(453, 90, p.r, p.r, 30, Cyan);
    SCOPED_TRACE(::testing::Message() << "r " << p.r);
    for (const auto& roh : p.rohy) EXPECT_EQ(Gr().At(roh[0], roh[1]), Cyan) << roh[0] << "," << roh[1];
    // The outline stays within its corners and only the die's colour is used.
    Obdelnik r = Rozsah();
    EXPECT_EQ(r.x1, p.rohy[5][0]);
    EXPECT_EQ(r.x2, p.rohy[1][0]);
    EXPECT_EQ(r.y1, p.rohy[6][1]);
    EXPECT_EQ(r.y2, p.rohy[3][1]);
    EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), PocetBarvy(0, 0, 639, 479, Cyan));
    // The faces are outlines: their middles stay empty.
    EXPECT_EQ(Gr().At(453, 80), 0);
    // The three points are the middles of the top, right and left faces, and they fall inside the
    // faces for both sizes.
    EXPECT_EQ(Gr().At(462, 95), 0);
    EXPECT_EQ(Gr().At(444, 95), 0);
  }
}

TEST_F(SvetlaTest, DiceBoxFramesAndDrawsTwoDice) {
  KostkaComponent(4, BActive);
  EXPECT_EQ(MimoObrys(428, 60, 628, 162, Red), 0);
  EXPECT_EQ(MimoObrys(431, 63, 625, 159, Yellow), 0);
  // Die of size 20 in the second colour, of size 22 in the third.
  EXPECT_EQ(Gr().At(436, 100), LightRed);
  // These corners of the smaller die are ones the larger die's edges miss. Its inner edges, from
  // the shared centre, run over the other three, such as (453, 110) on the way to (453, 112).
  EXPECT_EQ(Gr().At(470, 100), LightRed);
  EXPECT_EQ(Gr().At(453, 70), LightRed);
  for (const auto& [x, y] : {std::pair{472, 79}, {453, 68}, {434, 101}, {453, 112}, {472, 101}})
    EXPECT_EQ(Gr().At(x, y), DarkGray) << x << "," << y;
}

// Interior pixel of cell n of a die face icon (cells of 5 pixels).
int BarvaPolicka(int x, int n) { return Gr().At(x + ((n - 1) % 5) * 5 + 2, 115 + ((n - 1) / 5) * 5 + 2); }

// Six lights columns 2 and 4 in the three middle rows. The icon stands at 590 because face i
// starts at 440 + 30 * (i - 1).
TEST_F(SvetlaTest, DieFaceSixLightsTwoColumnsAndFramesInYellow) {
  KresliSachovnici(590, 115, 5);
  SvetloKostka(6, Yellow);
  for (int n = 1; n <= 25; ++n) {
    const bool pip = n == 7 || n == 12 || n == 17 || n == 9 || n == 14 || n == 19;
    EXPECT_EQ(BarvaPolicka(590, n), pip ? Yellow : Black) << "cell " << n;
  }
  EXPECT_EQ(MimoObrys(590, 115, 615, 140, Yellow), 0);
  // Inner grid lines keep their colour, so later fills still stop at them.
  EXPECT_EQ(Gr().At(600, 122), LightGray);
  EXPECT_EQ(Gr().At(597, 125), LightGray);

  // The same icon is lit again without a new grid, as happens when a light changes colour, so the
  // second fill has to work over the first.
  SvetloKostka(6, Green);
  for (int n : {7, 12, 17, 9, 14, 19}) EXPECT_EQ(BarvaPolicka(590, n), Green) << "cell " << n;
  EXPECT_EQ(BarvaPolicka(590, 13), Black);
  // The border takes the light's colour for yellow only in part of this test: after green it must
  // be light gray again.
  EXPECT_EQ(MimoObrys(590, 115, 615, 140, LightGray), 0);
}

TEST_F(SvetlaTest, DieFaceOneLightsOnlyTheCentre) {
  // All six faces are drawn, so a light that lands on the wrong icon or leaks out of its cell has
  // somewhere to show.
  for (int i = 1; i <= 6; ++i) KresliSachovnici(440 + 30 * (i - 1), 115, 5);
  SvetloKostka(1, Magenta);
  for (int n = 1; n <= 25; ++n) EXPECT_EQ(BarvaPolicka(440, n), n == 13 ? Magenta : Black) << "cell " << n;
  // The whole cell and nothing beyond the icon changed.
  EXPECT_EQ(PocetBarvy(451, 126, 454, 129, Magenta), 16);
  // Cell 13 has an interior of 4 by 4 pixels. The same 16 over the whole screen proves that
  // neither the border nor a neighbour took the colour.
  EXPECT_EQ(PocetBarvy(0, 0, 639, 479, Magenta), 16);
}

TEST_F(SvetlaTest, FigureIconsLightTheirCells) {
  struct Pripad {
    void (*svetlo)(uint8_t);
    int x1, y1;
    std::vector<int> bunky;
  };
  // Cells are 10 pixels wide here, so an icon covers 50 by 50 from its x1, y1.
  const Pripad pripady[] = {
      {SvetloLinie, 230, 180, {6, 7, 8, 9, 10}},
      {SvetloRohy, 230, 258, {1, 5, 21, 25}},
      {Svetlo2Linie, 230, 336, {1, 2, 3, 4, 5, 21, 22, 23, 24, 25}},
      {SvetloSloupec, 230, 414, {2, 7, 12, 17, 22}},
      {SvetloCenKriz, 438, 180, {3, 8, 11, 12, 13, 14, 15, 18, 23}},
      {SvetloDiaKriz, 438, 258, {1, 5, 7, 9, 13, 17, 19, 21, 25}},
      {SvetloBingo, 438, 336, {1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                               14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      {SvetloMozaika, 438, 414, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}},
  };
  for (const Pripad& p : pripady) {
    Gr().Reset();
    KresliSachovnici(p.x1, p.y1, 10);
    p.svetlo(Yellow);
    SCOPED_TRACE(::testing::Message() << "icon at " << p.x1 << "," << p.y1);
    for (int n = 1; n <= 25; ++n) {
      const bool lit = std::find(p.bunky.begin(), p.bunky.end(), n) != p.bunky.end();
      const int x = p.x1 + ((n - 1) % 5) * 10, y = p.y1 + ((n - 1) / 5) * 10;
      // An interior is 9 by 9 pixels without its grid lines, so a lit cell must be filled
      // completely and a dark one must hold no yellow at all.
      EXPECT_EQ(PocetBarvy(x + 1, y + 1, x + 9, y + 9, Yellow), lit ? 81 : 0) << "cell " << n;
    }
  }
}

// The arrows stand to the right of the grid, which ends at x 280. The last count stops at 279 and
// so sees just the five filled cells of the second row.
TEST_F(SvetlaTest, OneLineIconMarksEveryRowWithAnArrow) {
  KresliSachovnici(230, 180, 10);
  SvetloLinie(Yellow);
  for (int i = 1; i <= 5; ++i) {
    // The middle of row i: row 1 spans y 180 to 190, and 175 + 10 gives 185.
    const int y = 175 + 10 * i;
    EXPECT_GT(PocetBarvy(281, y - 4, 289, y + 4, Yellow), 0) << "row " << i;
  }
  // Only the arrows and the second row are lit.
  EXPECT_EQ(PocetBarvy(230, 180, 279, 230, Yellow), 5 * 81);
}

}  // namespace
}  // namespace tahlos
