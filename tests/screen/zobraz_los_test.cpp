/*
 * Checks how ZobrazLos draws a ticket from the globals PocetLosu and Losy: its numbers, the rings
 * around drawn ones and the window that closes on a key. With false as the last argument the
 * drawing stays on the screen and is read after the call. With true the call waits and restores
 * the screen, so a Pozorovatel has to catch the open window while the scripted input is still to
 * come. The pixel helpers assume a ticket at (50, 355) with cells of 20 pixels.
 */
#include "screen/zobraz_los.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/globals.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "screen/cekej.h"
#include "screen/dzban.h"
#include "screen/pixels.h"
#include "screen/pozorovatel.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using namespace testing_screen;

// Column i holds (i - 1) * 20 + 4j - 3 in row j; the cells in `tazene` (as
// column * 10 + row) are drawn.
TLos Los(const std::vector<int>& tazene, int stovka_v_radku = 0) {
  // Rows and columns count from 1; index 0 stays zero.
  TLos los{};
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) los[i][j] = static_cast<uint8_t>((i - 1) * 20 + 4 * j - 3);
  // Set before the marks are added, so that a drawn hundred would keep its mark. The plain numbers
  // end at 97, so 100 appears only on request.
  if (stovka_v_radku != 0) los[5][stovka_v_radku] = 100;
  // 24 means column 2, row 4. Adding Pricti still fits the byte, as a drawn 5 is stored as 115 and
  // 97 as 207.
  for (int cr : tazene) los[cr / 10][cr % 10] = static_cast<uint8_t>(los[cr / 10][cr % 10] + Pricti);
  return los;
}

// Probes a ring of radius 9 at its right, left and top points. For cell (1, 1) the centre is (60,
// 365), so these are (69, 365), (51, 365) and (60, 356), just inside the grid lines.
bool Krouzek(const Snimek& s, int i, int j) {
  const int cx = 60 + 20 * (i - 1), cy = 365 + 20 * (j - 1);
  return s[cy * kScreenW + cx + 9] == LightRed && s[cy * kScreenW + cx - 9] == LightRed &&
         s[(cy - 9) * kScreenW + cx] == LightRed;
}

// Counts only strictly inside the cell, leaving out the grid lines on its sides.
int BileVBunce(const Snimek& s, int i, int j) {
  int n = 0;
  const int x0 = 50 + 20 * (i - 1), y0 = 355 + 20 * (j - 1);
  for (int y = y0 + 1; y < y0 + 20; ++y)
    for (int x = x0 + 1; x < x0 + 20; ++x) n += s[y * kScreenW + x] == White;
  return n;
}

class ZobrazLosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gr().Reset();
    ResetGlobals();
  }
};

TEST_F(ZobrazLosTest, DrawnNumbersAreRinged) {
  struct Pripad {
    std::vector<int> tazene;
  };
  // No number drawn, a few, and all 25.
  const Pripad pripady[] = {{{}}, {{11, 33, 55, 24}}, {{11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 31, 32, 33, 34,
                                                         35, 41, 42, 43, 44, 45, 51, 52, 53, 54, 55}}};
  for (const Pripad& p : pripady) {
    Gr().Reset();
    PocetLosu = 1;
    Losy[1] = Los(p.tazene);
    ZobrazLos(1, 50, 355, 20, false);
    const Snimek s = Snimej();
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) {
        const bool tazeno = std::find(p.tazene.begin(), p.tazene.end(), i * 10 + j) != p.tazene.end();
        EXPECT_EQ(Krouzek(s, i, j), tazeno) << i << "," << j;
        // Some white must remain in every cell, ringed or not, so the ring may not cover the
        // number.
        EXPECT_GT(BileVBunce(s, i, j), 4) << i << "," << j;
      }
    if (p.tazene.empty()) {
      EXPECT_EQ(PocetBarvy(0, 0, 639, 479, LightRed), 0);
    }
    // Five cells of 20 make the grid 100 pixels wide; its border must survive the rings beside it.
    EXPECT_EQ(MimoObrys(50, 355, 150, 455, LightGray), 0);
  }
}

TEST_F(ZobrazLosTest, NumbersAreWrittenWithoutTheDrawnMark) {
  // A drawn 5 (115 in the cell) reads the same as a plain 5.
  PocetLosu = 1;
  Losy[1] = Los({});
  ZobrazLos(1, 50, 355, 20, false);
  const Snimek nic = Snimej();
  Gr().Reset();
  Losy[1] = Los({12});
  ZobrazLos(1, 50, 355, 20, false);
  const Snimek s = Snimej();
  for (int y = 375; y < 395; ++y)
    for (int x = 50; x < 70; ++x) {
      const int i = y * kScreenW + x;
      // Ring pixels are the one permitted difference. Cell (1, 2) holds 4 * 2 - 3 = 5, and a mark
      // left in the number would print 115 and change other pixels.
      if (s[i] != LightRed) {
        EXPECT_EQ(s[i], nic[i]) << x << "," << y;
      }
    }
}

TEST_F(ZobrazLosTest, HundredIsCentredAndOverlapsItsCell) {
  PocetLosu = 1;
  Losy[1] = Los({}, 3);
  ZobrazLos(1, 50, 355, 20, false);
  // Cell (5, 3) spans x 130..150 with its centre at (140, 405); three
  // characters of 8 pixels reach the grid lines on both sides.
  int levo = 999, pravo = -1;
  // The scan starts left of the grid line at x 130, because 24 pixels of text centred on 140 begin
  // near 128.
  for (int y = 401; y <= 409; ++y)
    for (int x = 128; x <= 170; ++x)
      if (Gr().At(x, y) == White) {
        levo = std::min(levo, x);
        pravo = std::max(pravo, x);
      }
  // With no white pixel found, levo stays 999 and pravo -1, and the test stops here.
  ASSERT_LE(levo, pravo);
  EXPECT_LE(levo, 131);
  EXPECT_GE(pravo, 149);
  EXPECT_NEAR((levo + pravo) / 2.0, 140.0, 1.5);
}

// Ticket 6 is filled in although only 5 are in play, so it is the count that must keep it off the
// screen. Returning before the key at 100 shows that the call did not wait either.
TEST_F(ZobrazLosTest, TicketOutOfPlayShowsNothing) {
  HeadlessShow show({.script = "at 100 key x\n"});
  PocetLosu = 5;
  Losy[6] = Los({11});
  // The operation count also reveals drawing that was undone again, which a comparison of screens
  // would miss.
  const uint64_t ops = Gr().Work().ops;
  ZobrazLos(6, 50, 355, 20, true);
  EXPECT_EQ(Gr().Work().ops, ops);
  EXPECT_LT(show.now(), 100u);
}

TEST_F(ZobrazLosTest, WindowWaitsForAKeyAndGivesTheScreenBack) {
  HeadlessShow show({.script = "at 4000 key x\n"});
  PocetLosu = 5;
  Losy[5] = Los({11, 55});
  // Something has to be on the screen beforehand, or giving it back could not be told from
  // clearing it.
  KresliDzban(100, 330);
  Stop(true);
  const Snimek pred = Snimej();
  // Made after the show and so destroyed before it, while the host it hands the work back to still
  // exists.
  Pozorovatel pohled(show, {3900});
  ZobrazLos(5, 50, 355, 20, true);
  EXPECT_GE(show.now(), 4000u);
  // The key that closed the window must be used up, or the next wait would end at once.
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(Rozdil(Snimej(), pred), "");
  // While open: the margin is black, the grid and its rings are there.
  const Snimek okno = pohled.Obrazovka(0);
  EXPECT_TRUE(Krouzek(okno, 1, 1));
  EXPECT_TRUE(Krouzek(okno, 5, 5));
  EXPECT_FALSE(Krouzek(okno, 3, 3));
  // Row 353 is two pixels above the grid, and x 48 to 152 reaches two pixels past it on both
  // sides.
  for (int x = 48; x <= 152; ++x) EXPECT_EQ(okno[353 * kScreenW + x], Black) << x;
  EXPECT_EQ(okno[420 * kScreenW + 151], Black);
}

TEST_F(ZobrazLosTest, PauseKeyOpensTheViewOverTheStopSign) {
  // Key 2 opens ticket 2, space closes it and the right click ends the pause. Each observed time
  // is 100 before one of these events, so it shows the state that the event is about to change.
  HeadlessShow show({.script = "at 3000 key 2\nat 6000 key space\nat 9000 click right\n"});
  PocetLosu = 2;
  Losy[2] = Los({22, 43});
  KresliDzban(100, 330);
  Pozorovatel pohled(show, {2900, 5900, 8900});
  CekejNeboZrychli(true, 10);
  const Snimek stop = pohled.Obrazovka(0);
  const Snimek okno = pohled.Obrazovka(1);
  EXPECT_EQ(stop[395 * kScreenW + 100], Red);
  EXPECT_TRUE(Krouzek(okno, 2, 2));
  EXPECT_TRUE(Krouzek(okno, 4, 3));
  EXPECT_FALSE(Krouzek(okno, 1, 1));
  // This point was red in the STOP sign and now lies within the ticket's grid, so the window must
  // have covered it.
  EXPECT_NE(okno[395 * kScreenW + 100], Red);
  // The STOP sign is back as it was once the view closes.
  EXPECT_EQ(Rozdil(pohled.Obrazovka(2), stop), "");
}

}  // namespace
}  // namespace tahlos
