#include "screen/dzban.h"

#include <gtest/gtest.h>

#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "screen/pixels.h"

namespace tahlos {
namespace {

using namespace testing_screen;

class DzbanTest : public ::testing::Test {
 protected:
  void SetUp() override { Gr().Reset(); }
};

TEST_F(DzbanTest, DrumSpansItsExtentInLightGray) {
  KresliDzban(100, 330);
  // The outline's middle runs through x 6..194 and y 260..474; its thickness
  // of 3 adds one pixel on either side.
  const Obdelnik r = Rozsah();
  EXPECT_EQ(r.x1, 6 - 1);
  EXPECT_EQ(r.x2, 194 + 1);
  EXPECT_EQ(r.y1, 260 - 1);
  EXPECT_EQ(r.y2, 474 + 1);
  EXPECT_EQ(Gr().At(6, 380), LightGray);
  EXPECT_EQ(Gr().At(194, 380), LightGray);
  EXPECT_EQ(Gr().At(100, 260), LightGray);
  EXPECT_EQ(Gr().At(100, 474), LightGray);
  EXPECT_EQ(PocetNenulovych(0, 0, 639, 479), PocetBarvy(0, 0, 639, 479, LightGray));
  // Neck walls, the front of the neck's base, the bowl's lowest point.
  EXPECT_EQ(Gr().At(60, 300), LightGray);
  EXPECT_EQ(Gr().At(140, 300), LightGray);
  EXPECT_EQ(Gr().At(100, 350), LightGray);
  EXPECT_EQ(Gr().At(100, 473), LightGray);
  // The body's outline is open between the neck's walls, the neck is hollow.
  EXPECT_EQ(Gr().At(100, 290), Black);
  EXPECT_EQ(Gr().At(100, 330), Black);
}

TEST_F(DzbanTest, BallIsYellowDiscWithBrownRingNumberAndLetter) {
  KresliKouli(100, 430, 2, 25, 47, 'G');
  EXPECT_EQ(Gr().At(100 - 18, 430), Yellow);
  EXPECT_EQ(Gr().At(100 + 27, 430), Brown);  // ring of radius 27
  EXPECT_EQ(Gr().At(100, 430 - 27), Brown);
  EXPECT_GT(PocetBarvy(84, 419, 116, 431, Black), 20);      // the number at size 2 (16 pixels high)
  EXPECT_GT(PocetBarvy(96, 436, 104, 444, Brown), 5);       // the letter under it
  // The whole ball fits the square that the rise captures.
  const Obdelnik r = Rozsah();
  EXPECT_GE(r.x1, 71);
  EXPECT_LE(r.x2, 129);
  EXPECT_GE(r.y1, 401);
  EXPECT_LE(r.y2, 459);
}

TEST_F(DzbanTest, PlainBallHasNoText) {
  KresliKouli(320, 240, 1, 17, 0, 'B');
  // Inside the outline the disc is all yellow: no number, no letter.
  for (int y = 225; y <= 255; ++y)
    for (int x = 305; x <= 335; ++x)
      if ((x - 320) * (x - 320) + (y - 240) * (y - 240) < 14 * 14) {
        EXPECT_EQ(Gr().At(x, y), Yellow) << x << "," << y;
      }
  EXPECT_EQ(Gr().At(320 + 19, 240), Brown);
}

TEST_F(DzbanTest, HundredIsCentredLikeTheOthers) {
  KresliKouli(100, 100, 1, 17, 100, 'O');
  int levo = 999, pravo = -1;
  for (int y = 91; y <= 99; ++y)
    for (int x = 80; x <= 120; ++x)
      if (Gr().At(x, y) == Black && (x - 100) * (x - 100) + (y - 100) * (y - 100) < 16 * 16) {
        levo = std::min(levo, x);
        pravo = std::max(pravo, x);
      }
  ASSERT_LE(levo, pravo);
  EXPECT_NEAR((levo + pravo) / 2.0, 100.0, 1.5);
  EXPECT_GE(pravo - levo, 20);  // three characters of 8 pixels
}

class RiseTest : public DzbanTest {
 protected:
  void SetUp() override {
    DzbanTest::SetUp();
    KresliDzban(100, 330);
    drum_ = Snimej();
    KresliKouli(100, 430, 2, 25, 7, 'B');
  }
  Snimek drum_;
  Obraz koule_;
};

TEST_F(RiseTest, BallEndsOnTheNeckWithRailsBelow) {
  VyjedVen(koule_);
  ASSERT_EQ(koule_.size(), ImageSize(71, 401, 129, 459));
  // The square at the top is exactly the captured image.
  Obraz nahore(koule_.size());
  GetImage(71, 222, 129, 280, nahore.data());
  EXPECT_EQ(nahore, koule_);
  EXPECT_EQ(Gr().At(82, 251), Yellow);
  // Rails 3 pixels wide at x 77..79 and 121..123 from y 281 down to the slider.
  for (int y : {281, 285, 320, 330, 380, 400, 420, 440, 459}) {
    for (int x : {77, 78, 79, 121, 122, 123}) EXPECT_EQ(Gr().At(x, y), White) << x << "," << y;
    for (int x : {76, 80, 100, 120, 124}) EXPECT_EQ(Gr().At(x, y), Black) << x << "," << y;
  }
  // The ball at the foot has gone.
  EXPECT_EQ(PocetBarvy(71, 401, 129, 459, Yellow), 0);
}

TEST_F(RiseTest, SlideOutLeavesTheDrumWhole) {
  VyjedVen(koule_);
  SmazVen(koule_);
  EXPECT_TRUE(koule_.empty());
  EXPECT_EQ(PocetBarvy(0, 0, 639, 479, White), 0);
  EXPECT_EQ(PocetBarvy(0, 0, 639, 479, Yellow), 0);
  // The drum is as it was, but for the two short ends of the body's outline
  // that reach into the neck across the ball's path: the rise wipes them and
  // nothing redraws them.
  const Snimek po = Snimej();
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      const bool konec_obrysu = y >= 288 && y <= 296 && ((x >= 71 && x <= 76) || (x >= 124 && x <= 129));
      const int i = y * kScreenW + x;
      if (po[i] == drum_[i]) continue;
      EXPECT_TRUE(konec_obrysu) << x << "," << y;
      EXPECT_EQ(po[i], Black) << x << "," << y;
    }
}

TEST_F(RiseTest, ClearingTheTrackAloneMendsTheCrossedOutline) {
  VyjedVen(koule_);
  SmazPosuvnik();
  for (int y = 281; y <= 459; ++y) {
    EXPECT_NE(Gr().At(78, y), White) << y;
    EXPECT_NE(Gr().At(122, y), White) << y;
  }
  // Where the rails crossed the neck's base and the body's front, the outline is back.
  for (int x = 71; x <= 129; ++x)
    for (int y = 340; y <= 372; ++y)
      EXPECT_EQ(Gr().At(x, y), drum_[y * kScreenW + x]) << x << "," << y;
}

TEST_F(DzbanTest, SaveThenRestoreGivesTheScreenBackByteForByte) {
  KresliDzban(100, 330);
  KresliKouli(400, 300, 2, 25, 55, 'G');
  const Snimek pred = Snimej();
  Obraz pod;
  SaveView(316, 216, 524, 434, pod);
  EXPECT_EQ(pod.size(), ImageSize(316, 216, 524, 434));
  SetFillStyle(SolidFill, Magenta);
  Bar(300, 200, 540, 450);
  ASSERT_NE(Rozdil(Snimej(), pred), "");
  RestView(316, 216, pod);
  EXPECT_TRUE(pod.empty());
  // Outside the saved rectangle the scribble stays; inside everything is back.
  for (int y = 216; y <= 434; ++y)
    for (int x = 316; x <= 524; ++x) ASSERT_EQ(Gr().At(x, y), pred[y * kScreenW + x]) << x << "," << y;
  EXPECT_EQ(Gr().At(305, 205), Magenta);
}

TEST_F(DzbanTest, NestedSavesRestoreInReverseOrder) {
  KresliDzban(100, 330);
  const Snimek pred = Snimej();
  Obraz a, b;
  SaveView(40, 300, 160, 470, a);
  SetFillStyle(SolidFill, Blue);
  Bar(40, 300, 160, 470);
  SaveView(60, 350, 140, 450, b);
  SetFillStyle(SolidFill, Red);
  Bar(60, 350, 140, 450);
  RestView(60, 350, b);
  EXPECT_EQ(Gr().At(100, 400), Blue);
  RestView(40, 300, a);
  EXPECT_EQ(Rozdil(Snimej(), pred), "");
}

TEST_F(DzbanTest, RegionTooLargeForOneBlockStopsWithItsReason) {
  ASSERT_EQ(ImageSize(0, 0, 639, 479), 0u);
  KresliDzban(100, 330);
  const Snimek pred = Snimej();
  Obraz p;
  ::testing::internal::CaptureStderr();
  try {
    SaveView(0, 0, 639, 479, p);
    ::testing::internal::GetCapturedStderr();
    FAIL() << "SaveView returned";
  } catch (const Halt& h) {
    EXPECT_EQ(h.status, 1);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Screen region (0,0)-(639,479) is too large to save\n");
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(Rozdil(Snimej(), pred), "");
}

}  // namespace
}  // namespace tahlos
