// The cost of kernel work on the headless clock, against the old machine's
// known figures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/graph.h"
#include "screen/dzban.h"
#include "support/headless.h"

namespace tahlos {
namespace {

// No delay is called, so the time measured is what the host charges for drawing. Each put copies a
// 59 by 59 square, one pixel higher than the last, from y 401 up to 222.
TEST(Calibration, OneHundredEightyPutsOfTheBallSquareTakeAboutASecond) {
  HeadlessShow show;
  Gr().SetFillStyle(SolidFill, Yellow);
  Gr().Bar(71, 401, 129, 459);
  std::vector<uint8_t> image(Gr().ImageSize(71, 401, 129, 459));
  Gr().GetImage(71, 401, 129, 459, image.data());
  uint32_t start = show.now();
  for (int y = 401; y > 401 - 180; --y) Gr().PutImage(71, y, image.data(), CopyPut);
  uint32_t took = show.now() - start;
  EXPECT_GE(took, 700u);
  EXPECT_LE(took, 1300u);
}

TEST(Calibration, TitleBallsTakeAboutOneAndAHalfSeconds) {
  HeadlessShow show;
  uint32_t start = show.now();
  // Lays the 265 balls out as 5 rows of 53, spaced 11 pixels both ways.
  for (int i = 0; i < 265; ++i) KresliKouli(20 + (i % 53) * 11, 40 + (i / 53) * 11, 1, 4, 0, ' ');
  uint32_t took = show.now() - start;
  EXPECT_GE(took, 1000u);
  EXPECT_LE(took, 2000u);
}

// A thousand colour changes and clipped pixels may cost 20 ms together, so time is charged mainly
// for pixels written.
TEST(Calibration, StateChangesAloneCostLittle) {
  HeadlessShow show;
  for (int i = 0; i < 1000; ++i) {
    Gr().SetColor(i & 15);
    Gr().PutPixel(-5, -5, 1);  // clipped: writes nothing
  }
  EXPECT_LE(show.now(), 20u);
}

}  // namespace
}  // namespace tahlos
