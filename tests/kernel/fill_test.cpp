// Bar, fill styles and the flood fill as the figure panel, the draw-number
// box, the stop sign and the wheel of fortune use them.
#include <cmath>
#include <deque>

#include "kernel_fixture.h"

namespace tahlos::kerneltest {
namespace {

// The interior spans 101..199 by 101..149, 99 * 49 = 4851 pixels, and the outline has 300.
// Together they make 101 * 51 = 5151, so no pixel is lost or spilled.
TEST_F(KernelTest, FloodFillStopsAtTheBorderAndOverpaintsAllInside) {
  k.SetColor(LightGray);
  k.Rectangle(100, 100, 200, 150);
  k.SetColor(Red);
  k.Line(110, 110, 190, 140);          // another colour inside
  k.PutPixel(150, 120, White);         // "text" inside
  k.PutPixel(151, 120, White);
  k.SetColor(Green);
  // This line splits the box at x = 150 while the seed lies left of it. A fill that took its own
  // colour for ground already covered would stop here and leave the right half unfilled.
  k.Line(150, 101, 150, 149);          // the fill colour itself, across the box
  k.SetFillStyle(SolidFill, Green);
  k.FloodFill(120, 130, LightGray);
  EXPECT_EQ(Count(Green, 101, 101, 199, 149), 99 * 49);
  EXPECT_EQ(Count(LightGray), 2 * 101 + 2 * 49);
  EXPECT_EQ(Lit(), 101 * 51);
}

TEST_F(KernelTest, FloodFillFromABorderPixelDoesNothing) {
  RecordingSink sink;
  k.SetWorkSink(&sink);
  k.SetColor(LightGray);
  k.Rectangle(10, 10, 20, 20);
  k.SetFillStyle(SolidFill, Red);
  k.FloodFill(10, 15, LightGray);
  EXPECT_EQ(Count(Red), 0);
  ASSERT_EQ(sink.calls.size(), 2u);
  // calls[0] is the rectangle. The refused fill still reports once, as one operation with no
  // pixels.
  EXPECT_EQ(sink.calls[1], std::make_pair(1u, 0u));
  // The sink is a local of this test while k belongs to the fixture and outlives it, so it is
  // detached first.
  k.SetWorkSink(nullptr);
}

TEST_F(KernelTest, FloodFillOfTheWholeEmptyScreen) {
  RecordingSink sink;
  k.SetWorkSink(&sink);
  k.SetFillStyle(SolidFill, Blue);
  // No pixel is white, so only the screen's edges bound the fill.
  k.FloodFill(320, 240, White);
  EXPECT_EQ(Count(Blue), kScreenW * kScreenH);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].second, static_cast<uint32_t>(kScreenW * kScreenH));
  k.SetWorkSink(nullptr);
}

TEST_F(KernelTest, FloodFillOfAMazeNeedsNoRecursion) {
  // A comb of walls leaves a long winding region, many spans deep.
  k.SetColor(LightGray);
  // Walls stand on the even columns, leaving corridors one pixel wide. They are open in turn at
  // the bottom (x = 2 ends two rows short) and at the top (x = 4 starts at row 2), so the fill
  // must run the full height of each corridor to reach the next.
  for (int x = 2; x < kScreenW - 2; x += 2) {
    if ((x / 2) % 2) k.Line(x, 0, x, kScreenH - 3);
    else k.Line(x, 2, x, kScreenH - 1);
  }
  const int walls = Count(LightGray);
  k.SetFillStyle(SolidFill, Red);
  k.FloodFill(0, 0, LightGray);
  EXPECT_EQ(Count(Red) + walls, kScreenW * kScreenH);
}

TEST_F(KernelTest, FloodFillIsFourConnected) {
  // A diagonal line is a wall for the fill.
  k.SetColor(LightGray);
  k.Line(0, 100, 100, 0);
  k.SetFillStyle(SolidFill, Red);
  // The wall's pixels, x + y = 100, touch only at their corners. A fill that also stepped
  // diagonally would slip through; (51, 50), with sum 101, lies just beyond the wall.
  k.FloodFill(0, 0, LightGray);
  EXPECT_EQ(k.At(10, 10), Red);
  EXPECT_EQ(k.At(60, 60), 0);
  EXPECT_EQ(k.At(51, 50), 0);
}

TEST_F(KernelTest, FloodFillStaysInTheViewport) {
  k.SetViewPort(100, 100, 199, 199, true);
  k.SetFillStyle(SolidFill, Cyan);
  // The seed is relative to the viewport: (10, 10) is screen pixel (110, 110).
  k.FloodFill(10, 10, White);
  k.SetViewPort(0, 0, 639, 479, true);
  EXPECT_EQ(Count(Cyan), 100 * 100);
  EXPECT_EQ(Count(Cyan, 100, 100, 199, 199), 100 * 100);
}

TEST_F(KernelTest, FloodFillRefillsALitCellInANewColour) {
  // An icon grid cell lit, then lit again in another colour.
  k.SetColor(LightGray);
  for (int a = 0; a <= 5; ++a) {
    k.Line(230 + 10 * a, 180, 230 + 10 * a, 230);
    k.Line(230, 180 + 10 * a, 280, 180 + 10 * a);
  }
  for (int color : {Yellow, Green}) {
    k.SetFillStyle(SolidFill, color);
    k.FloodFill(230 + 2, 180 + 2, LightGray);
    EXPECT_EQ(Count(color, 231, 181, 239, 189), 81) << color;
    EXPECT_EQ(Lit() - Count(LightGray), 81) << color;
  }
}

TEST_F(KernelTest, CloseDotsPaintDotsAndBackgroundOnly) {
  k.SetFillStyle(SolidFill, Cyan);
  k.Bar(0, 0, 63, 63);
  k.SetColor(LightGray);
  k.Rectangle(0, 0, 63, 63);
  k.SetFillStyle(CloseDotFill, Brown);
  k.FloodFill(5, 5, LightGray);
  EXPECT_EQ(Count(Cyan), 0) << "pattern gaps take the background colour";
  const int dots = Count(Brown, 1, 1, 62, 62);
  EXPECT_EQ(dots + Count(0, 1, 1, 62, 62), 62 * 62);
  // Loose bounds of 192 and 1281 on 3844 pixels; one dot in eight would give about 480.
  EXPECT_GT(dots, 62 * 62 / 20);
  EXPECT_LT(dots, 62 * 62 / 3);
  // Stopping at 54 keeps x + 8 and y + 8 at 62 or less, inside the outline.
  for (int y = 1; y <= 54; ++y) {
    for (int x = 1; x <= 54; ++x) {
      EXPECT_EQ(k.At(x, y), k.At(x + 8, y)) << "period 8 across at " << x << "," << y;
      EXPECT_EQ(k.At(x, y), k.At(x, y + 8)) << "period 8 down at " << x << "," << y;
      if (k.At(x, y) == Brown) {
        EXPECT_NE(k.At(x + 1, y), Brown) << "dots, not lines";
      }
    }
  }
  // A dotted region is still one region for the next fill.
  k.SetFillStyle(SolidFill, Red);
  k.FloodFill(5, 5, LightGray);
  EXPECT_EQ(Count(Red), 62 * 62);
}

TEST_F(KernelTest, BarFillsInclusiveRectangleInTheFillStyle) {
  k.SetColor(Red);  // the drawing colour plays no part
  k.SetFillStyle(SolidFill, Magenta);
  // The corners are given with x reversed. Both edges count, so 10..20 by 10..15 is 11 * 6 = 66
  // pixels.
  k.Bar(20, 10, 10, 15);
  EXPECT_EQ(Count(Magenta), 11 * 6);
  EXPECT_EQ(Count(Magenta, 10, 10, 20, 15), 11 * 6);
}

// The wheel: circles and spokes in colour 7 in a viewport; a sector's inner
// part dotted, then an arrow lit, without leaking into the neighbours.
TEST_F(KernelTest, WheelSectorFillsStayInTheirSector) {
  // Angle 0 points down the screen and grows towards the right, hence sine for x and cosine for y.
  // The atan2(dx, dy) below takes its arguments in that order to match.
  const auto polar = [](double a, double r) {
    const double rad = a * M_PI / 180.0;
    return std::make_pair(static_cast<int>(std::lround(std::sin(rad) * r)) + 140,
                          static_cast<int>(std::lround(std::cos(rad) * r)) + 160);
  };
  k.SetViewPort(280, 180, 560, 470, true);
  k.ClearViewPort();
  k.SetColor(LightGray);
  k.Circle(140, 160, 125);
  k.Circle(140, 160, 105);
  for (int i = 0; i < 16; ++i) {
    auto [x, y] = polar(22.5 * i, 125);
    k.Line(140, 160, x, y);
  }
  k.SetFillStyle(CloseDotFill, Brown);
  // One degree past the spoke at 22.5 and five pixels inside the inner circle. The seed comes to
  // (180, 252), about two pixels clear of the spoke, since a seed on a line would fill nothing.
  auto [sx, sy] = polar(22.5 + 1, 100);
  k.FloodFill(sx, sy, LightGray);
  k.SetViewPort(0, 0, 639, 479, true);
  int dots = 0;
  for (int y = 180; y <= 470; ++y) {
    for (int x = 280; x <= 560; ++x) {
      if (k.At(x, y) != Brown) continue;
      ++dots;
      const int dx = x - 280 - 140, dy = y - 180 - 160;
      double a = std::atan2(dx, dy) * 180.0 / M_PI;
      if (a < 0) a += 360.0;
      EXPECT_LE(dx * dx + dy * dy, 105 * 105) << x << "," << y;
      // The slack of 1.5 degrees allows for spokes rounded to whole pixels.
      EXPECT_GE(a, 22.5 - 1.5) << x << "," << y;
      EXPECT_LE(a, 45.0 + 1.5) << x << "," << y;
    }
  }
  // Without this an empty fill would pass, as the checks above run only on brown pixels.
  EXPECT_GT(dots, 20);
}

TEST_F(KernelTest, StopSignOutlineHoldsItsFill) {
  k.SetColor(LightRed);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  // The last point repeats the first to close the outline; a gap would let the fill out.
  const int pts[][2] = {{85, 384}, {115, 384}, {136, 405}, {136, 435}, {115, 456},
                        {85, 456}, {64, 435}, {64, 405}, {85, 384}};
  k.MoveTo(pts[0][0], pts[0][1]);
  for (const auto& p : pts) k.LineTo(p[0], p[1]);
  k.SetFillStyle(SolidFill, Red);
  k.FloodFill(100, 420, LightRed);
  EXPECT_EQ(k.At(100, 420), Red);
  EXPECT_EQ(k.At(70, 420), Red);
  EXPECT_EQ(k.At(100, 388), Red);
  EXPECT_EQ(k.At(0, 0), 0);
  EXPECT_EQ(Count(Red, 0, 0, 639, 380), 0);
  EXPECT_EQ(Count(Red, 0, 460, 639, 479), 0);
}


// Against a plain breadth-first fill on scattered screens: every density of
// border pixels, other colours and earlier fill colour, inside viewports.
TEST_F(KernelTest, FloodFillMatchesAPlainFillOnScatteredScreens) {
  struct Case {
    int border_percent, vx1, vy1, vx2, vy2, pattern;
  };
  const Case cases[] = {
      {5, 0, 0, 639, 479, SolidFill},   {30, 0, 0, 639, 479, SolidFill},
      {45, 0, 0, 639, 479, SolidFill},  {20, 13, 7, 250, 301, SolidFill},
      {25, 0, 0, 639, 479, CloseDotFill}, {40, 101, 99, 117, 480 - 1, CloseDotFill},
  };
  uint32_t seed = 7;
  // The fixed seed gives the same screens on every run. The low eight bits are dropped because
  // they repeat with short periods in this kind of generator.
  const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (const Case& c : cases) {
    k.Reset();
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) {
        const int r = static_cast<int>(next() % 100);
        // With 5 percent border, r = 3 is border, 8 green, 9 white and 10 black. Green is also the
        // fill colour, so the fill must pass through pixels that already look filled.
        k.PutPixel(x, y, r < c.border_percent ? LightGray : (r % 4 == 0 ? Green : (r % 4 == 1 ? White : 0)));
      }
    const int sx = (c.vx1 + c.vx2) / 2, sy = (c.vy1 + c.vy2) / 2;
    // The seed is cleared because on a border pixel the fill would do nothing.
    k.PutPixel(sx, sy, 0);
    std::vector<uint8_t> expected(k.Pixels(), k.Pixels() + kScreenW * kScreenH);
    std::vector<bool> seen(expected.size());
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    seen[sy * kScreenW + sx] = true;
    while (!queue.empty()) {
      auto [x, y] = queue.front();
      queue.pop_front();
      // Dots are placed by screen coordinates, so the pattern does not shift with the viewport's
      // corner.
      const bool dot = c.pattern == SolidFill || ((x % 4 == 0 && y % 4 == 0) || (x % 4 == 2 && y % 4 == 2));
      expected[y * kScreenW + x] = dot ? Green : 0;
      const int nb[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
      for (const auto& n : nb) {
        if (n[0] < c.vx1 || n[0] > c.vx2 || n[1] < c.vy1 || n[1] > c.vy2) continue;
        const int i = n[1] * kScreenW + n[0];
        // k is still unfilled here, so borders are read from the original screen while the result
        // goes into expected.
        if (seen[i] || k.At(n[0], n[1]) == LightGray) continue;
        // Marking on entry to the queue, not on leaving it, queues each pixel once.
        seen[i] = true;
        queue.emplace_back(n[0], n[1]);
      }
    }
    k.SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, true);
    k.SetFillStyle(c.pattern, Green);
    k.FloodFill(sx - c.vx1, sy - c.vy1, LightGray);
    k.SetViewPort(0, 0, 639, 479, true);
    int wrong = 0;
    // The whole screen is compared, so a pixel changed outside the viewport counts as wrong too.
    for (int i = 0; i < kScreenW * kScreenH; ++i) wrong += k.Pixels()[i] != expected[i];
    EXPECT_EQ(wrong, 0) << "border " << c.border_percent << "% pattern " << c.pattern;
  }
}

}  // namespace
}  // namespace tahlos::kerneltest
