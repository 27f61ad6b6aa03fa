// Saving and putting back screen rectangles.
#include <vector>

#include "kernel_fixture.h"

namespace tahlos::kerneltest {
namespace {

// The size is a 6-byte header plus, per row, four planes of whole bytes, so the width is rounded
// up to a multiple of 8. The bell duel is 624 - 216 + 1 = 409 pixels wide, which takes 52 bytes,
// and 109 rows high. Swapped corners must give the same size as ordered ones.
TEST_F(KernelTest, ImageSizeOfThePlanarFormat) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    // Expected bytes, or 0 for a rectangle too large to save in one block.
    unsigned size;
  };
  // The limit is pinned from both sides with full-width rows of 80 bytes: 204 rows need 65286
  // bytes and are allowed, 205 rows need 65606 and give 0.
  const Case cases[] = {
      {"full screen", 0, 0, 639, 479, 0},
      {"bell duel", 216, 46, 624, 154, 6 + 4 * 52 * 109},
      {"wheel of fortune", 276, 176, 564, 474, 6 + 4 * 37 * 299},
      {"quit dialog", 316, 216, 524, 434, 6 + 4 * 27 * 219},
      {"ball square", 71, 401, 129, 459, 6 + 4 * 8 * 59},
      {"one pixel", 5, 5, 5, 5, 6 + 4},
      {"largest below the limit", 0, 0, 639, 203, 6 + 4 * 80 * 204},
      {"just over the limit", 0, 0, 639, 204, 0},
      {"corners given the other way", 129, 459, 71, 401, 6 + 4 * 8 * 59},
  };
  for (const Case& c : cases) EXPECT_EQ(k.ImageSize(c.x1, c.y1, c.x2, c.y2), c.size) << c.what;
}

// Fills a rectangle with noise that is the same on each run, because the seed is fixed. It draws
// with PutPixel, so the corners are relative to the viewport in force.
void Scribble(Kernel& k, int x1, int y1, int x2, int y2) {
  uint32_t seed = 12345;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      // The colour comes from bits 16 to 19, since the low bits of such a generator repeat after
      // very few steps. The unsigned product wraps, which is well defined.
      seed = seed * 1103515245u + 12345u;
      k.PutPixel(x, y, static_cast<int>(seed >> 16) & 15);
    }
}

// The saved block, bit by bit: per row the four planes, the leftmost pixel
// in the top bit; pixels off the screen and the padding bits are 0.
TEST_F(KernelTest, GetImageWritesThePlanarLayoutBitByBit) {
  // The whole screen gets noise, so a block read from a shifted place does not match by luck.
  Scribble(k, 0, 0, kScreenW - 1, kScreenH - 1);
  struct Case {
    int vx, vy;           // viewport corner
    int x1, y1, x2, y2;   // viewport coordinates
  };
  // The first case is 59 pixels wide: 8 bytes a row with 5 padding bits. Others hang over a screen
  // edge. With the viewport at 300,200, x from -310 to -290 means screen columns -10 to 10: those
  // from 0 on lie outside the viewport but are still expected in the block, so only the screen's
  // edges cut what is read.
  const Case cases[] = {
      {0, 0, 71, 401, 129, 459},   {0, 0, 0, 0, 0, 0},       {0, 0, 3, 7, 10, 7},
      {0, 0, 8, 8, 23, 9},         {0, 0, 630, 470, 645, 490}, {0, 0, -5, -3, 6, 2},
      {216, 46, 0, 0, 408, 108},   {300, 200, -310, -5, -290, 4}, {0, 0, 633, 0, 639, 479},
      // rows of 5, 6, 8 and 9 groups of 8: the wide packing with each narrower one after it
      {0, 0, 100, 20, 139, 25},    {0, 0, 10, 30, 57, 31},   {0, 0, 5, 5, 68, 6},    {0, 0, 300, 3, 371, 9},
  };
  for (const Case& c : cases) {
    k.SetViewPort(c.vx, c.vy, kScreenW - 1, kScreenH - 1, true);
    const int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1, row_bytes = (w + 7) / 8;
    // The filler 0xAA has every other bit set, so padding or off-screen bytes that GetImage leaves
    // unwritten show up as ones where 0 is wanted.
    std::vector<uint8_t> block(6 + 4 * row_bytes * h, 0xAA);
    k.GetImage(c.x1, c.y1, c.x2, c.y2, block.data());
    k.SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
    for (int r = 0; r < h; ++r)
      for (int plane = 0; plane < 4; ++plane)
        for (int i = 0; i < row_bytes * 8; ++i) {
          const int ax = c.vx + c.x1 + i, ay = c.vy + c.y1 + r;
          const bool on_screen = i < w && ax >= 0 && ax < kScreenW && ay >= 0 && ay < kScreenH;
          const int want = on_screen ? (k.At(ax, ay) >> plane) & 1 : 0;
          // With 8 bytes a row, pixel 10 of plane 2 in row 1 sits in byte 6 + (1 * 4 + 2) * 8 + 1
          // = 55, at bit 7 - 10 % 8 = 5.
          const uint8_t byte = block[6 + (r * 4 + plane) * row_bytes + i / 8];
          // An ASSERT stops at the first wrong bit; a shifted layout would otherwise print
          // thousands of failures.
          ASSERT_EQ((byte >> (7 - i % 8)) & 1, want)
              << c.x1 << "," << c.y1 << " row " << r << " plane " << plane << " pixel " << i;
        }
  }
}

TEST_F(KernelTest, GetImageThenPutImageGivesBackTheSamePixels) {
  // The noise reaches beyond the bar drawn below on all sides, and the bar reaches beyond the
  // saved square, so both edges of the restored area are tested.
  Scribble(k, 200, 100, 300, 200);
  std::vector<uint8_t> before(k.Pixels(), k.Pixels() + kScreenW * kScreenH);
  std::vector<uint8_t> block(k.ImageSize(216, 121, 274, 179));
  k.GetImage(216, 121, 274, 179, block.data());
  k.SetFillStyle(SolidFill, White);
  k.Bar(210, 110, 280, 190);
  k.PutImage(216, 121, block.data(), CopyPut);
  std::vector<uint8_t> after(k.Pixels(), k.Pixels() + kScreenW * kScreenH);
  // Outside the saved square the bar stays; inside everything is back.
  for (int y = 110; y <= 190; ++y)
    for (int x = 210; x <= 280; ++x) {
      const bool inside = x >= 216 && x <= 274 && y >= 121 && y <= 179;
      EXPECT_EQ(after[y * kScreenW + x], inside ? before[y * kScreenW + x] : uint8_t{White}) << x << "," << y;
    }
}

// PutImage keeps the image it unpacked last: a buffer taken again in place,
// or two images put by turns, must still show what each holds now.
TEST_F(KernelTest, PutImageShowsWhatTheBufferHoldsNow) {
  // The image is 59 by 59 pixels. The test changes the contents behind one address and then
  // alternates between two addresses, so neither the address nor the size is enough to recognise
  // an image.
  Scribble(k, 0, 0, 58, 58);
  std::vector<uint8_t> block(k.ImageSize(0, 0, 58, 58));
  k.GetImage(0, 0, 58, 58, block.data());
  // A copy at another address that keeps the old contents after block is taken again.
  const std::vector<uint8_t> first = block;
  // This put makes the old contents the image unpacked last, which the next put from the same
  // address must not reuse.
  k.PutImage(100, 100, block.data(), CopyPut);
  k.SetColor(Yellow);
  k.Line(0, 30, 58, 30);  // one row of the source changes
  k.GetImage(0, 0, 58, 58, block.data());
  // If the line had not changed the block, the checks below would prove nothing.
  ASSERT_NE(block, first);
  k.PutImage(200, 100, block.data(), CopyPut);
  k.PutImage(300, 100, first.data(), CopyPut);
  k.PutImage(400, 100, block.data(), CopyPut);
  for (int y = 0; y < 59; ++y)
    for (int x = 0; x < 59; ++x) {
      ASSERT_EQ(k.At(200 + x, 100 + y), k.At(x, y)) << x << "," << y;
      ASSERT_EQ(k.At(400 + x, 100 + y), k.At(x, y)) << x << "," << y;
      // The source on the screen has its yellow row by now, so the old image is compared with the
      // copy put at 100,100 before the change.
      ASSERT_EQ(k.At(300 + x, 100 + y), k.At(100 + x, 100 + y)) << x << "," << y;
    }
  EXPECT_EQ(k.At(230, 130), Yellow);
  // This relies on the fixed seed: the noise pixel at 30,30 must not happen to be yellow itself.
  EXPECT_NE(k.At(330, 130), Yellow);
}

TEST_F(KernelTest, PutImageElsewhereMovesThePicture) {
  Scribble(k, 71, 401, 129, 459);
  std::vector<uint8_t> block(k.ImageSize(71, 401, 129, 459));
  k.GetImage(71, 401, 129, 459, block.data());
  // The copy covers rows 222 to 280 and leaves the source rows 401 to 459 alone, so the source can
  // still be compared with it.
  k.PutImage(71, 222, block.data(), CopyPut);
  for (int y = 0; y < 59; ++y)
    for (int x = 0; x < 59; ++x) ASSERT_EQ(k.At(71 + x, 222 + y), k.At(71 + x, 401 + y)) << x << "," << y;
}

TEST_F(KernelTest, ImagesUseViewportCoordinatesAndPutIsClipped) {
  Scribble(k, 0, 0, 39, 39);
  std::vector<uint8_t> block(k.ImageSize(0, 0, 39, 39));
  k.GetImage(0, 0, 39, 39, block.data());
  k.SetViewPort(300, 300, 319, 319, true);
  // The 40 by 40 image would cover 290 to 329 on the screen, but the viewport lets through only
  // 300 to 319. Screen pixel 300,300 therefore shows image pixel 10,10.
  k.PutImage(-10, -10, block.data(), CopyPut);
  k.SetViewPort(0, 0, 639, 479, true);
  // The loop runs past the image's far edge at 329, so stray pixels beyond it are caught too.
  for (int y = 290; y <= 340; ++y)
    for (int x = 290; x <= 340; ++x) {
      const bool inside = x >= 300 && x <= 319 && y >= 300 && y <= 319;
      const int expected = inside ? k.At(x - 290, y - 290) : 0;
      EXPECT_EQ(k.At(x, y), expected) << x << "," << y;
    }
  // And taken through a viewport, the corner is relative to it.
  k.SetViewPort(300, 300, 319, 319, true);
  std::vector<uint8_t> again(k.ImageSize(0, 0, 19, 19));
  k.GetImage(0, 0, 19, 19, again.data());
  k.SetViewPort(0, 0, 639, 479, true);
  k.PutImage(400, 400, again.data(), CopyPut);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(k.At(400 + x, 400 + y), k.At(300 + x, 300 + y));
}

TEST_F(KernelTest, SavingTheDuelWindowRoundTripsExactly) {
  Scribble(k, 200, 40, 630, 160);
  std::vector<uint8_t> before(k.Pixels(), k.Pixels() + kScreenW * kScreenH);
  std::vector<uint8_t> block(k.ImageSize(216, 46, 624, 154));
  // ImageSize gives 0 for a block that is too large; the test must stop here before GetImage
  // writes into an empty buffer.
  ASSERT_FALSE(block.empty());
  k.GetImage(216, 46, 624, 154, block.data());
  k.SetViewPort(216, 46, 624, 154, true);
  k.ClearViewPort();
  k.SetViewPort(0, 0, 639, 479, true);
  k.PutImage(216, 46, block.data(), CopyPut);
  // The whole screen is compared, so damage outside the window fails as well.
  EXPECT_EQ(std::vector<uint8_t>(k.Pixels(), k.Pixels() + kScreenW * kScreenH), before);
}

TEST_F(KernelTest, PutImageChargesThePixelsItWrites) {
  RecordingSink sink;
  std::vector<uint8_t> block(k.ImageSize(0, 0, 58, 58));
  k.GetImage(0, 0, 58, 58, block.data());
  // The sink is attached after GetImage, so only the two puts are recorded.
  k.SetWorkSink(&sink);
  k.PutImage(71, 401, block.data(), CopyPut);
  // From 620,470 only 640 - 620 = 20 columns and 480 - 470 = 10 rows are on the screen, so 200
  // pixels are charged instead of 3481.
  k.PutImage(620, 470, block.data(), CopyPut);  // mostly off the screen
  // The kernel belongs to the fixture and outlives the local sink, so it must not keep the
  // pointer.
  k.SetWorkSink(nullptr);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 59 * 59}, {1, 20 * 10}};
  EXPECT_EQ(sink.calls, expected);
}

}  // namespace
}  // namespace tahlos::kerneltest
