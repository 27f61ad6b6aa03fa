// Circles, arcs, ellipses, pie slices and filled ellipses, as the drum, the
// balls, the slider and the waiting-count ring use them.
#include <cmath>

#include "kernel_fixture.h"

namespace tahlos::kerneltest {
namespace {

double PolarDegrees(int dx, int dy) {
  double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
  return a < 0 ? a + 360.0 : a;
}

TEST_F(KernelTest, BodyArcLeavesItsGapAtTheTop) {
  k.SetColor(LightGray);
  k.Ellipse(100, 330, 124, 56, 80, 40);
  EXPECT_EQ(k.At(100, 290), 0) << "top of the body";
  EXPECT_EQ(Count(LightGray, 75, 285, 125, 300), 0) << "nothing between the neck's walls";
  EXPECT_EQ(k.At(100, 370), LightGray) << "bottom";
  EXPECT_EQ(k.At(20, 330), LightGray) << "left end";
  EXPECT_EQ(k.At(180, 330), LightGray) << "right end";
  for (int y = 285; y <= 375; ++y) {
    for (int x = 15; x <= 185; ++x) {
      if (k.At(x, y) == 0) continue;
      const double a = PolarDegrees(x - 100, y - 330);
      EXPECT_FALSE(a > 60 && a < 120) << x << "," << y << " lies in the gap at " << a;
    }
  }
}

TEST_F(KernelTest, ArcIsAPartOfItsFullEllipse) {
  auto owner = std::make_unique<Kernel>();
  Kernel& full = *owner;
  full.Ellipse(100, 330, 0, 360, 80, 40);
  k.Ellipse(100, 330, 124, 56, 80, 40);
  int arc = 0;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (k.At(x, y) != 0) {
        ++arc;
        EXPECT_NE(full.At(x, y), 0) << x << "," << y;
      }
  EXPECT_GT(arc, 0);
  // Below the centre the arc is the whole ellipse.
  for (int y = 331; y <= 371; ++y)
    for (int x = 15; x <= 185; ++x) EXPECT_EQ(k.At(x, y), full.At(x, y)) << x << "," << y;
}

TEST_F(KernelTest, AnglesRunAnticlockwiseFromThreeOClock) {
  struct Case {
    int start, end;
    std::vector<std::pair<int, int>> lit, dark;  // offsets from the centre
  };
  const Case cases[] = {
      {0, 90, {{30, 0}, {0, -30}}, {{-30, 0}, {0, 30}}},
      {90, 180, {{0, -30}, {-30, 0}}, {{30, 1}, {0, 30}}},
      {180, 360, {{-30, 0}, {0, 30}, {30, 0}}, {{0, -30}}},
      {300, 60, {{30, 0}}, {{0, -30}, {0, 30}, {-30, 0}}},   // through 0
      {0, 360, {{30, 0}, {0, -30}, {-30, 0}, {0, 30}}, {}},
      {-90, 0, {{0, 30}, {30, 0}}, {{0, -30}, {-30, 0}}},
  };
  for (const Case& c : cases) {
    k.ClearDevice();
    k.SetColor(Yellow);
    k.Arc(200, 200, c.start, c.end, 30);
    for (auto [dx, dy] : c.lit) EXPECT_EQ(k.At(200 + dx, 200 + dy), Yellow) << c.start << ".." << c.end << " at " << dx << "," << dy;
    for (auto [dx, dy] : c.dark) EXPECT_EQ(k.At(200 + dx, 200 + dy), 0) << c.start << ".." << c.end << " at " << dx << "," << dy;
  }
}

// The drum's outline: body arc, both walls and the neck's opening close it,
// so a fill inside the body reaches into the neck and no further.
TEST_F(KernelTest, BodyArcMeetsTheNeckWalls) {
  k.SetColor(LightGray);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.Ellipse(100, 330, 124, 56, 80, 40);
  k.Line(60, 280, 60, 330);
  k.Line(140, 280, 140, 330);
  k.Ellipse(100, 280, 0, 360, 40, 20);
  k.SetFillStyle(SolidFill, Green);
  k.FloodFill(100, 345, LightGray);
  EXPECT_EQ(k.At(100, 345), Green);
  EXPECT_EQ(k.At(25, 330), Green) << "body near its left end";
  EXPECT_EQ(k.At(100, 305), Green) << "inside the neck";
  EXPECT_EQ(k.At(0, 0), 0) << "the fill leaked out of the drum";
  EXPECT_EQ(k.At(50, 285), 0) << "the fill leaked beside the neck";
  EXPECT_EQ(k.At(150, 285), 0) << "the fill leaked beside the neck";
}

// The rise of the ball redraws pieces of the outline it crosses; each piece
// must land on pixels of the whole outline and restore it across the square
// the ball moves in (x 71..129) and the slider's rails.
TEST_F(KernelTest, PartialArcsRestoreTheFullArcs) {
  struct Case {
    int x, y, rx, ry, full_start, full_end, part_start, part_end;
  };
  const Case cases[] = {
      {100, 330, 80, 40, 124, 56, 241, 299},  // the body's front
      {100, 330, 40, 20, 180, 360, 200, 340}, // the neck's base
      {100, 280, 40, 20, 0, 360, 200, 340},   // the neck's opening, front
      {100, 280, 40, 20, 0, 360, 0, 180},     // the neck's opening, back
  };
  for (const Case& c : cases) {
    auto whole = std::make_unique<Kernel>();
    whole->SetColor(LightGray);
    whole->SetLineStyle(SolidLn, 0, ThickWidth);
    whole->Ellipse(c.x, c.y, c.full_start, c.full_end, c.rx, c.ry);

    k.ClearDevice();
    k.SetColor(LightGray);
    k.SetLineStyle(SolidLn, 0, ThickWidth);
    k.Ellipse(c.x, c.y, c.full_start, c.full_end, c.rx, c.ry);
    // The strip the ball leaves below it, black across the square.
    k.SetViewPort(71, 281, 129, 459, true);
    k.ClearViewPort();
    k.SetViewPort(0, 0, 639, 479, true);
    k.Ellipse(c.x, c.y, c.part_start, c.part_end, c.rx, c.ry);

    const bool lower_half = c.part_start >= 180;
    for (int y = 0; y < kScreenH; ++y) {
      for (int x = 0; x < kScreenW; ++x) {
        if (k.At(x, y) != 0) {
          EXPECT_NE(whole->At(x, y), 0) << c.part_start << " off the arc at " << x << "," << y;
        }
        const bool below = y > c.y;
        if (lower_half == below && x >= 71 && x <= 129 && y >= 281 && y <= 459) {
          EXPECT_EQ(k.At(x, y), whole->At(x, y)) << c.part_start << ".." << c.part_end << " not restored at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(KernelTest, ThickCircleIsThreeWide) {
  struct Case {
    int thickness;
    std::vector<int> lit, dark;  // distances from the centre along the axes
  };
  const Case cases[] = {{NormWidth, {20}, {19, 21}}, {ThickWidth, {19, 20, 21}, {18, 22}}};
  for (const Case& c : cases) {
    k.ClearDevice();
    k.SetColor(Green);
    k.SetLineStyle(SolidLn, 0, c.thickness);
    k.Circle(598, 356, 20);
    for (int d : c.lit) {
      EXPECT_EQ(k.At(598 + d, 356), Green) << c.thickness << " right " << d;
      EXPECT_EQ(k.At(598 - d, 356), Green) << c.thickness << " left " << d;
      EXPECT_EQ(k.At(598, 356 + d), Green) << c.thickness << " down " << d;
      EXPECT_EQ(k.At(598, 356 - d), Green) << c.thickness << " up " << d;
    }
    for (int d : c.dark) {
      EXPECT_EQ(k.At(598 + d, 356), 0) << c.thickness << " right " << d;
      EXPECT_EQ(k.At(598, 356 - d), 0) << c.thickness << " up " << d;
    }
    // Closed: a fill inside stays inside.
    k.SetFillStyle(SolidFill, Red);
    k.FloodFill(598, 356, Green);
    EXPECT_EQ(k.At(598, 356), Red);
    EXPECT_EQ(k.At(0, 0), 0);
  }
}

TEST_F(KernelTest, FilledEllipseHasItsOutlineInTheDrawingColour) {
  // A ball: yellow disc outlined in colour 8.
  k.SetColor(DarkGray);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.SetFillStyle(SolidFill, Yellow);
  k.FillEllipse(100, 430, 25, 25);
  EXPECT_EQ(k.At(100, 430), Yellow);
  EXPECT_EQ(k.At(100 + 23, 430), Yellow);
  for (int d : {24, 25, 26}) EXPECT_EQ(k.At(100 + d, 430), DarkGray) << d;
  EXPECT_EQ(k.At(100 + 27, 430), 0);
  EXPECT_EQ(k.At(100, 430 - 26), DarkGray);
  EXPECT_EQ(Count(Yellow, 0, 0, 639, 479) + Count(DarkGray), Lit());
  // Every yellow pixel is inside the circle.
  for (int y = 400; y <= 460; ++y)
    for (int x = 70; x <= 130; ++x)
      if (k.At(x, y) == Yellow) {
        EXPECT_LE((x - 100) * (x - 100) + (y - 430) * (y - 430), 25 * 25) << x << "," << y;
      }
}

TEST_F(KernelTest, FilledEllipseErasesTheWaitingCountInsideTheRing) {
  k.SetColor(Green);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.Circle(598, 356, 20);
  k.SetFillStyle(SolidFill, White);
  k.Bar(588, 346, 608, 366);  // stands for the count's digits
  k.SetFillStyle(SolidFill, Black);
  k.SetColor(Black);
  k.FillEllipse(598, 356, 16, 16);
  EXPECT_EQ(Count(White, 590, 348, 606, 364), 0);
  EXPECT_EQ(Count(Green), [&] {
    auto ring = std::make_unique<Kernel>();
    ring->SetColor(Green);
    ring->SetLineStyle(SolidLn, 0, ThickWidth);
    ring->Circle(598, 356, 20);
    int n = 0;
    for (int y = 330; y <= 380; ++y)
      for (int x = 570; x <= 625; ++x) n += ring->At(x, y) == Green;
    return n;
  }()) << "the ring is left whole";
}

TEST_F(KernelTest, PieSliceFillsItsQuadrantOnly) {
  // The slider's left raised end.
  k.SetColor(White);
  k.SetLineStyle(SolidLn, 0, NormWidth);
  k.SetFillStyle(SolidFill, White);
  k.PieSlice(71, 456, 0, 90, 10);
  EXPECT_EQ(k.At(75, 452), White) << "inside the quadrant";
  EXPECT_EQ(k.At(71, 446), White) << "top of the arc";
  EXPECT_EQ(k.At(81, 456), White) << "right end of the arc";
  EXPECT_EQ(Count(White, 0, 457, 639, 479), 0) << "nothing below the centre";
  EXPECT_EQ(Count(White, 0, 0, 70, 479), 0) << "nothing left of the centre";
  EXPECT_EQ(k.At(80, 447), 0) << "outside the arc";
  // The quadrant of a disc of radius 10 holds about pi*100/4 pixels.
  EXPECT_GT(Lit(), 78);
  EXPECT_LT(Lit(), 130);
}

TEST_F(KernelTest, PieSliceOutlineAndFillDiffer) {
  k.SetColor(Red);
  k.SetFillStyle(SolidFill, Blue);
  k.PieSlice(300, 200, 90, 180, 30);
  EXPECT_EQ(k.At(290, 190), Blue);
  EXPECT_EQ(k.At(270, 200), Red) << "end of the arc";
  EXPECT_EQ(k.At(285, 200), Red) << "the radius at 180 degrees";
  EXPECT_EQ(k.At(300, 185), Red) << "the radius at 90 degrees";
  EXPECT_EQ(k.At(310, 190), 0);
  EXPECT_EQ(k.At(290, 210), 0);
}

}  // namespace
}  // namespace tahlos::kerneltest
