/*
 * Draws board balls and draw numbers into the shared framebuffer behind Gr() and reads the pixels
 * back. The fixtures start each test from a reset screen. Where two pictures must be compared, a
 * test copies the first with Snimej, resets, and draws the second in the same framebuffer, so the
 * copy has to come before the reset.
 */
#include "screen/deska.h"

#include <gtest/gtest.h>

#include "platform/kernel/graph.h"
#include "screen/dzban.h"
#include "screen/pixels.h"

namespace tahlos {
namespace {

using namespace testing_screen;

class DeskaTest : public ::testing::Test {
 protected:
  void SetUp() override { Gr().Reset(); }
};

// Subtracting 1 first keeps multiples of ten in their own group: draw 20 becomes group 2, place
// 10, and draw 21 becomes group 3, place 1.
void Pridej(int tah) { PridejDoDesitky((tah - 1) / 10 + 1, (tah - 1) % 10 + 1, static_cast<uint8_t>(tah), 'N'); }

// A board ball: yellow disc of radius 17 with a brown ring at 19.
bool JeTuKoule(int x, int y) {
  return Gr().At(x - 12, y) == Yellow && Gr().At(x + 19, y) == Brown && Gr().At(x - 19, y) == Brown &&
         Gr().At(x, y + 19) == Brown;
}

TEST_F(DeskaTest, DrawsLandOnTheirPositions) {
  struct Pripad {
    int tah, x, y;
  };
  // Places run down a column in steps of 40, five to a column. Odd groups start at x 20, even ones
  // at x 110, so draw 100 (group 10, place 10) sits at 110 + 40, 20 + 4 * 40.
  const Pripad pripady[] = {{1, 20, 20}, {5, 20, 180}, {6, 60, 20}, {10, 60, 180},
                            {11, 110, 20}, {20, 150, 180}, {21, 20, 20}, {100, 150, 180}};
  for (const Pripad& p : pripady) {
    Gr().Reset();
    Pridej(p.tah);
    SCOPED_TRACE(::testing::Message() << "draw " << p.tah);
    EXPECT_TRUE(JeTuKoule(p.x, p.y));
    // The same ball as KresliKouli draws there.
    const Snimek deska = Snimej();
    Gr().Reset();
    KresliKouli(p.x, p.y, 1, 17, static_cast<uint8_t>(p.tah), 'N');
    EXPECT_EQ(Rozdil(deska, Snimej()), "");
  }
}

TEST_F(DeskaTest, TwentyFirstDrawWipesBlockOneOnly) {
  for (int tah = 1; tah <= 20; ++tah) Pridej(tah);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_TRUE(JeTuKoule(20 + 40 * ((k - 1) / 5), 20 + 40 * ((k - 1) % 5))) << "block 1 ball " << k;
    EXPECT_TRUE(JeTuKoule(110 + 40 * ((k - 1) / 5), 20 + 40 * ((k - 1) % 5))) << "block 2 ball " << k;
  }
  const Snimek blok2 = Snimej();
  Pridej(21);
  EXPECT_TRUE(JeTuKoule(20, 20));
  // Block 1 holds only the new ball. The wipe starts at row 1, so row 0 keeps
  // the tops of the old top row's rings.
  const Snimek po = Snimej();
  // The framebuffer now serves for the expected picture, ball 21 alone. Column 90 divides the
  // blocks: block 1's rings reach 60 + 19 = 79, block 2's start at 110 - 19 = 91.
  Gr().Reset();
  KresliKouli(20, 20, 1, 17, 21, 'N');
  for (int y = 1; y < kScreenH; ++y)
    for (int x = 0; x < 90; ++x) ASSERT_EQ(po[y * kScreenW + x], Gr().At(x, y)) << x << "," << y;
  // Block 2 still shows draws 11..20.
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 90; x < kScreenW; ++x) ASSERT_EQ(po[y * kScreenW + x], blok2[y * kScreenW + x]) << x << "," << y;
}

class CisloTahuTest : public DeskaTest {
 protected:
  void SetUp() override {
    // The base reset must come first, or it would wipe the box drawn next.
    DeskaTest::SetUp();
    SetColor(Brown);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Rectangle(160, 240, 200, 280);
  }
};

TEST_F(CisloTahuTest, NumbersStayInsideTheBox) {
  for (int cis : {1, 7, 38, 88, 100}) {
    SCOPED_TRACE(cis);
    KresliCisloTahu(static_cast<uint8_t>(cis));
    EXPECT_EQ(MimoObrys(160, 240, 200, 280, Brown), 0);
    EXPECT_EQ(MimoObrys(161, 241, 199, 279, Brown), 0);
    EXPECT_GT(PocetBarvy(162, 242, 198, 278, White), 0);
    // Equal counts for the whole screen and the box's inside mean that no white pixel lies outside
    // the box.
    EXPECT_EQ(PocetBarvy(0, 0, 639, 479, White), PocetBarvy(162, 242, 198, 278, White));
  }
}

TEST_F(CisloTahuTest, LaterNumberReplacesTheEarlierOne) {
  const Snimek prazdny = Snimej();
  KresliCisloTahu(1);
  const Snimek jedna = Snimej();
  // Without this check, a function that draws nothing would pass the final comparison.
  ASSERT_NE(Rozdil(jedna, prazdny), "");
  Gr().Reset();
  SetUp();
  // The wider number goes first, so any digit left standing beside the 1 would show up as a
  // difference.
  KresliCisloTahu(100);
  ASSERT_NE(Rozdil(Snimej(), jedna), "");
  KresliCisloTahu(1);
  EXPECT_EQ(Rozdil(Snimej(), jedna), "");
}

}  // namespace
}  // namespace tahlos
