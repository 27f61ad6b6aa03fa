// Pixels, viewports, lines, rectangles and the work accounting.
#include "kernel_fixture.h"

namespace tahlos::kerneltest {
namespace {

// The two opposite corners prove the coordinate range, and the count of 2 shows that nothing else
// was touched.
TEST_F(KernelTest, StartsBlackWithFullScreenViewport) {
  EXPECT_EQ(Count(0), kScreenW * kScreenH);
  k.PutPixel(639, 479, 9);
  k.PutPixel(0, 0, 3);
  EXPECT_EQ(k.At(639, 479), 9);
  EXPECT_EQ(k.At(0, 0), 3);
  EXPECT_EQ(k.GetPixel(639, 479), 9);
  EXPECT_EQ(Lit(), 2);
}

TEST_F(KernelTest, ViewportMakesCoordinatesRelativeAndClips) {
  // Both corners are inclusive: the viewport is 100 pixels wide and 50 high, so column 100 and row
  // 50 are the first ones outside.
  k.SetViewPort(100, 50, 199, 99, true);
  k.PutPixel(0, 0, 5);
  EXPECT_EQ(k.At(100, 50), 5);
  EXPECT_EQ(k.GetPixel(0, 0), 5);
  k.PutPixel(100, 0, 6);  // one right of the viewport
  k.PutPixel(-1, 10, 6);
  k.PutPixel(10, 50, 6);  // one below
  EXPECT_EQ(Count(6), 0);

  k.SetColor(12);
  k.Line(-50, 10, 300, 10);  // runs across the whole viewport and beyond
  EXPECT_EQ(Count(12, 100, 60, 199, 60), 100);
  // Row 60 holds 100 lit pixels and so does the whole screen, hence nothing spilled past the
  // viewport's sides.
  EXPECT_EQ(Count(12), 100);

  k.SetViewPort(0, 0, 639, 479, true);
  k.PutPixel(0, 0, 7);
  EXPECT_EQ(k.At(0, 0), 7);
  k.Line(0, 479, 639, 479);
  EXPECT_EQ(Count(12, 0, 479, 639, 479), 640);
}

TEST_F(KernelTest, ClearViewPortPaintsOnlyTheViewportBlack) {
  // The screen is painted in a colour other than black first, so each black pixel counted later
  // comes from ClearViewPort. The area is 131 - 69 + 1 = 63 pixels each way.
  k.SetFillStyle(SolidFill, 4);
  k.Bar(0, 0, 639, 479);
  k.SetViewPort(69, 220, 131, 282, true);
  k.ClearViewPort();
  EXPECT_EQ(Count(0), 63 * 63);
  EXPECT_EQ(Count(0, 69, 220, 131, 282), 63 * 63);
  k.SetViewPort(0, 0, 639, 479, true);
}

TEST_F(KernelTest, ClearDeviceBlanksAndResetsTheViewport) {
  k.SetFillStyle(SolidFill, 4);
  k.Bar(0, 0, 639, 479);
  k.SetViewPort(10, 10, 20, 20, true);
  k.ClearDevice();
  EXPECT_EQ(Count(0), kScreenW * kScreenH);
  // With the old viewport still in force this pixel would land at 10,10 instead of the screen's
  // corner.
  k.PutPixel(0, 0, 1);
  EXPECT_EQ(k.At(0, 0), 1);
}

TEST_F(KernelTest, LineIncludesBothEndsAndThickensAcrossItsMajorAxis) {
  struct Case {
    int x1, y1, x2, y2, thickness;
    // Points that must have the line's colour, and points just beside it or past its ends that
    // must stay black.
    std::vector<std::pair<int, int>> lit, dark;
  };
  // A thick line gains one pixel on each side, across the axis it runs along, and is not
  // lengthened: the vertical line at x 78 covers 77 to 79 but leaves row 279 dark. An exact
  // diagonal counts as horizontal, so the last case lights 0,9 and 0,11 around its end at 0,10.
  const Case cases[] = {
      {10, 10, 20, 10, NormWidth, {{10, 10}, {20, 10}}, {{9, 10}, {21, 10}, {15, 9}, {15, 11}}},
      {10, 10, 20, 10, ThickWidth, {{10, 9}, {15, 10}, {20, 11}}, {{15, 8}, {15, 12}, {9, 10}}},
      {78, 280, 78, 459, ThickWidth, {{77, 280}, {79, 459}, {78, 300}}, {{76, 300}, {80, 300}, {78, 279}}},
      {0, 0, 10, 10, NormWidth, {{0, 0}, {5, 5}, {10, 10}}, {{1, 0}, {0, 1}}},
      {0, 10, 10, 0, ThickWidth, {{0, 9}, {0, 11}, {10, 1}}, {{0, 8}, {0, 12}}},
  };
  for (const Case& c : cases) {
    k.ClearDevice();
    k.SetColor(14);
    k.SetLineStyle(SolidLn, 0, c.thickness);
    k.Line(c.x1, c.y1, c.x2, c.y2);
    for (auto [x, y] : c.lit) EXPECT_EQ(k.At(x, y), 14) << c.x1 << "," << c.y1 << " at " << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(k.At(x, y), 0) << c.x1 << "," << c.y1 << " at " << x << "," << y;
  }
}

TEST_F(KernelTest, PolylineFollowsTheCurrentPoint) {
  k.SetColor(12);
  k.MoveTo(10, 10);
  k.LineTo(20, 10);
  k.LineTo(20, 20);
  // The first line has 11 pixels; the second adds only 10, because both contain the corner at
  // 20,10.
  EXPECT_EQ(Count(12), 11 + 10);
  EXPECT_EQ(k.At(20, 20), 12);
  k.MoveTo(0, 0);  // moving draws nothing
  EXPECT_EQ(Count(12), 21);
}

TEST_F(KernelTest, ThinRectangleIsItsOutlineOnly) {
  k.SetColor(6);
  k.Rectangle(160, 240, 200, 280);
  // Each side is 41 pixels long and the four corners are shared, which leaves 4 * 40 = 160.
  EXPECT_EQ(Count(6), 4 * 40);
  EXPECT_EQ(Count(6, 161, 241, 199, 279), 0);
  EXPECT_EQ(k.At(160, 240), 6);
  EXPECT_EQ(k.At(200, 280), 6);
}

TEST_F(KernelTest, ThickRectangleIsThreeWideAroundTheThinOutline) {
  k.SetColor(6);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.Rectangle(160, 240, 200, 280);
  // The box's interior, where the draw number is written and filled.
  EXPECT_EQ(Count(6, 162, 242, 198, 278), 0);
  // The outline grows by one pixel outwards and one inwards: an outer square from 159 to 201 minus
  // a hole from 162 to 198, 1849 - 1369 = 480 pixels.
  EXPECT_EQ(Count(6), 43 * 43 - 37 * 37);
  for (int y : {239, 240, 241, 279, 280, 281}) EXPECT_EQ(Count(6, 159, y, 201, y), 43) << y;
  for (int x : {159, 160, 161, 199, 200, 201}) EXPECT_EQ(Count(6, x, 239, x, 281), 43) << x;
  // The four checks from here on look at the ring just outside the thick outline, corners
  // included.
  EXPECT_EQ(Count(6, 158, 238, 158, 282), 0);
  EXPECT_EQ(Count(6, 202, 238, 202, 282), 0);
  EXPECT_EQ(Count(6, 158, 238, 202, 238), 0);
  EXPECT_EQ(Count(6, 158, 282, 202, 282), 0);
}

// Each drawing call must report once to the sink, with the pixels left after clipping, and the
// kernel's own totals must agree with the sum of those reports.
TEST_F(KernelTest, WorkAccountingCountsOperationsAndPixelsWritten) {
  RecordingSink sink;
  k.SetWorkSink(&sink);
  k.SetColor(3);
  k.SetLineStyle(SolidLn, 0, NormWidth);
  k.SetFillStyle(SolidFill, 2);
  k.MoveTo(5, 5);
  EXPECT_TRUE(sink.calls.empty()) << "state setters cost nothing";

  k.Bar(0, 0, 9, 9);
  k.Line(0, 20, 19, 20);
  k.PutPixel(700, 5, 1);  // off the screen: an operation without pixels
  k.SetViewPort(0, 0, 4, 4, true);
  k.Bar(0, 0, 9, 9);  // clipped to 5x5
  k.SetViewPort(0, 0, 639, 479, true);
  k.ClearDevice();

  // Changing the viewport between the calls adds no entry. The pixels add up to 100 + 20 + 0 + 25
  // + 307200 = 307345.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {1, 100}, {1, 20}, {1, 0}, {1, 25}, {1, kScreenW * kScreenH}};
  EXPECT_EQ(sink.calls, expected);
  EXPECT_EQ(k.Work().ops, 5u);
  EXPECT_EQ(k.Work().pixels, 100u + 20 + 25 + kScreenW * kScreenH);
  k.SetWorkSink(nullptr);
}

// Only drawing may set the flag; choosing a colour changes nothing that is visible.
TEST_F(KernelTest, DrawingMarksTheScreenDirty) {
  k.dirty = false;
  k.SetColor(5);
  EXPECT_FALSE(k.dirty);
  k.Line(1, 1, 5, 1);
  EXPECT_TRUE(k.dirty);
}

// Palette, viewport, colour, line style and picture are all changed first, so a setting that Reset
// leaves behind shows in one of the checks.
TEST_F(KernelTest, ResetRestoresTheStartingState) {
  k.SetPaletteEntry(2, 23);
  k.SetViewPort(10, 10, 20, 20, true);
  k.SetColor(3);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.Line(0, 0, 5, 0);
  k.Reset();
  EXPECT_EQ(Count(0), kScreenW * kScreenH);
  EXPECT_EQ(k.PaletteEntry(2), 2);
  EXPECT_EQ(k.GetColor(), White);
  k.Line(0, 0, 5, 0);  // full screen again, thin, white
  // A thick line left over would light 12 pixels here, rows 0 and 1, since its third row falls
  // above the screen.
  EXPECT_EQ(Count(White), 6);
  EXPECT_EQ(k.At(0, 0), White);
}

}  // namespace
}  // namespace tahlos::kerneltest
