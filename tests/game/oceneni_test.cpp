/*
 * Checks what a figure detector does when tickets complete its figure: the prize added to Score,
 * the cues played, the flags set and the pixels drawn in its box. The tests on the Oceneni fixture
 * put prepared tickets into the global Losy, call a detector or a count function directly, and
 * read back the globals, the cues recorded by show_ and the screen through Gr(). The parameterised
 * Figury suite runs the same checks over eight detectors. The other tests cover several winners at
 * once, a near miss, the upper limit of the money, and the count of tickets waiting for a full
 * card.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <vector>

#include "base/globals.h"
#include "figures/detektory.h"
#include "screen/svetla.h"
#include "losy.h"
#include "platform/kernel/graph.h"
#include "screen/komponenty.h"
#include "screen/score.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using test::Cue;
using test::Cues;
using test::Obrazek;

// Ink of one colour in a small square around (x, y).
// White ink in the digit boxes of ticket t's row on the money board.
bool MoneyInk(int t) {
  // Tickets 1 to 10 stand in the left column of the board and higher ones in the right, with rows
  // 16 pixels apart. Ticket 3 gives x0 = 230, y0 = 37; ticket 12 gives x0 = 336, y0 = 21.
  const int x0 = t > 10 ? 336 : 230, y0 = 16 * (t > 10 ? t - 10 : t) - 11;
  for (int y = y0 + 1; y < y0 + 10; ++y) {
    for (int x = x0; x <= x0 + 86; ++x) {
      if (Gr().At(x, y) == White) return true;
    }
  }
  return false;
}

// Scans a square of 2 * half + 1 pixels a side, edges included. Strip cells are 10 pixels apart,
// so half = 3 covers 7 pixels and two neighbouring squares never overlap.
bool InkAround(int x, int y, int color, int half = 4) {
  for (int yy = y - half; yy <= y + half; ++yy) {
    for (int xx = x - half; xx <= x + half; ++xx) {
      if (Gr().At(xx, yy) == color) return true;
    }
  }
  return false;
}

class Oceneni : public ::testing::Test {
 protected:
  void SetUp() override {
    show_ = std::make_unique<HeadlessShow>(ShowOptions{.auto_operator = true});
    KresliKomponenty();
  }
  // The variant shifts the numbers by five per ticket within a letter's twenty, so tickets 1 to 4
  // share no number and ticket 5 repeats ticket 1. Nothing is marked yet; a test then overwrites
  // the tickets meant to win.
  void Tickets(int n) {
    PocetLosu = static_cast<int16_t>(n);
    for (int t = 1; t <= n; ++t) Losy[t] = test::PlatnyLos(t);
  }
  std::unique_ptr<HeadlessShow> show_;
};

TEST_F(Oceneni, EightWinnersStayInsideTheirBoxAndTheNeighbourStillLights) {
  // Eight alike tickets (a set the tickets check accepts) complete one line
  // in the same draw.
  Tickets(12);
  // The shared variant 1 gives all eight the same numbers. Eight winners exceed the five strip
  // cells checked below, so this is the case where a sixth number could run out of the box.
  for (int t = 1; t <= 8; ++t) Losy[t] = Obrazek("..... XXXXX ..... ..... .....", 1);
  const std::vector<uint8_t> before(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  ZjistiLinie1();

  for (int t = 1; t <= 8; ++t) EXPECT_EQ(Score[t], 200000) << t;
  for (int t = 9; t <= 12; ++t) EXPECT_EQ(Score[t], 0) << t;
  for (int cell = 1; cell <= 5; ++cell) EXPECT_TRUE(InkAround(370 + (cell - 1) * 10, 229, Yellow, 3)) << cell;
  // Nothing outside the box of one line but the money board has changed.
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const bool own_box = x >= 220 && x <= 420 && y >= 170 && y <= 240;
      const bool money_board = x >= 220 && x <= 425 && y <= 165;
      if (own_box || money_board) continue;
      ASSERT_EQ(Gr().At(x, y), before[y * kScreenW + x]) << "at " << x << "," << y;
    }
  }
  // The centred cross beside it lights inside its own icon and nowhere else.
  const std::vector<uint8_t> lit(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);
  // Compared with the picture taken after the payout, so the winners' numbers already on the
  // screen do not count as changes.
  SvetloCenKriz(Yellow);
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      if (x > 438 && x < 488 && y > 180 && y < 230) continue;
      ASSERT_EQ(Gr().At(x, y), lit[y * kScreenW + x]) << "at " << x << "," << y;
    }
  }
}

TEST_F(Oceneni, TwoWinnersAreServedInTicketOrderWithTheWholePrize) {
  Tickets(12);
  Losy[3] = Obrazek("..... XXXXX ..... ..... .....", 3);
  Losy[12] = Obrazek("..... ..... ..... XXXXX .....", 12);
  // A non-zero start proves that the prize is added to the old amount and does not replace it:
  // 250000 + 200000 = 450000.
  Score[3] = 250000;
  ZvysScore(3);

  ZjistiLinie1();

  EXPECT_EQ(show_->cues(), Cues({"POZOR.WAV", "1LINIE.WAV", "LOSCISLO.WAV", "3.WAV", "potlesk.wav",
                                 "LOSCISLO.WAV", "12.WAV", "potlesk.wav"}));
  EXPECT_EQ(Score[3], 450000);
  EXPECT_EQ(Score[12], 200000);
  for (int t : {1, 2, 4, 11}) EXPECT_EQ(Score[t], 0) << t;
  EXPECT_TRUE(Linie1);
  EXPECT_TRUE(Cekani);
  // The box of one line is framed active and the numbers sit in strip cells 1 and 2.
  EXPECT_EQ(Gr().At(220, 170), Red);
  EXPECT_EQ(Gr().At(223, 173), Yellow);
  EXPECT_TRUE(InkAround(370, 229, Yellow, 3));
  EXPECT_TRUE(InkAround(380, 229, Yellow, 3));
  // Cell 3 would be centred near x = 390. This narrower square spans 389 to 393, well clear of
  // cell 2, whose square ends at 383.
  EXPECT_FALSE(InkAround(391, 229, Yellow, 2));
  // The old amount was erased before the new one was shown: erasing the new leaves nothing.
  ASSERT_TRUE(MoneyInk(3));
  ASSERT_TRUE(MoneyInk(12));
  SmazScore(3);
  SmazScore(12);
  EXPECT_FALSE(MoneyInk(3));
  EXPECT_FALSE(MoneyInk(12));
}

TEST_F(Oceneni, NoWinnerChangesNothing) {
  Tickets(4);
  // Four marks out of five in row 2 is the nearest miss for a line.
  Losy[2] = Obrazek("..... XXXX. ..... ..... .....", 2);
  const std::vector<uint8_t> before(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  ZjistiLinie1();
  ZjistiMozaiku();
  ZjistiBingo();

  EXPECT_TRUE(show_->cues().empty());
  EXPECT_FALSE(Linie1 || Mozaika || Bingo || Cekani);
  EXPECT_EQ(std::vector<uint8_t>(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH), before);
}

// One row of the table below: a detector, a ticket picture that satisfies it, and the effects
// expected. vlajka points at the global flag, so the test reads its value after the detector has
// run. ktery counts boxes downwards and cast counts them across, both from 1.
struct FiguraCase {
  const char* jmeno;
  void (*detektor)();
  std::string_view obraz;
  const char* zvuk;
  int32_t cena;
  bool* vlajka;
  int ktery, cast;  // box
  friend std::ostream& operator<<(std::ostream& o, const FiguraCase& k) { return o << k.jmeno; }
};

class Figury : public Oceneni, public ::testing::WithParamInterface<FiguraCase> {};

TEST_P(Figury, PaysItsPrizeLightsItsBoxAndClosesItsFlag) {
  const FiguraCase& k = GetParam();
  Tickets(2);
  for (auto& m : MaxRand) m = 10;  // plenty drawn, so the corners' quick test passes
  Losy[2] = Obrazek(k.obraz, 2);

  k.detektor();

  EXPECT_EQ(show_->cues(), Cues({"POZOR.WAV", k.zvuk, "LOSCISLO.WAV", "2.WAV", "potlesk.wav"}));
  EXPECT_EQ(Score[1], 0);
  EXPECT_EQ(Score[2], k.cena);
  EXPECT_TRUE(*k.vlajka);
  EXPECT_TRUE(Cekani);
  // Boxes lie 208 pixels apart across and 78 down. The mosaic, with ktery 4 and cast 2, has its
  // corner at (428, 404) and its first number near (578, 463).
  const int x0 = 220 + (k.cast - 1) * 208, y0 = 170 + (k.ktery - 1) * 78;
  EXPECT_EQ(Gr().At(x0, y0), Red);
  EXPECT_EQ(Gr().At(x0 + 3, y0 + 3), Yellow);
  EXPECT_TRUE(InkAround(370 + (k.cast - 1) * 208, 229 + (k.ktery - 1) * 78, Yellow, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Tabulka, Figury,
    ::testing::Values(
        FiguraCase{"line", ZjistiLinie1, "..... ..... XXXXX ..... .....", "1LINIE.WAV", 200000, &Linie1, 1, 1},
        FiguraCase{"corners", ZjistiRohy, "X...X ..... ..... ..... X...X", "4ROHY.WAV", 300000, &RohyByly, 2, 1},
        FiguraCase{"two_lines", ZjistiLinie2, "XXXXX ..... ..... ..... XXXXX", "2LINIE.WAV", 400000, &Linie2, 3, 1},
        FiguraCase{"column", ZjistiSloupec, "....X ....X ....X ....X ....X", "SLOUPEC.WAV", 200000, &Sloupec, 4, 1},
        FiguraCase{"centred_cross", ZjistiCen_Kriz, "..X.. ..X.. XXXXX ..X.. ..X..", "CEN_KRIZ.WAV", 500000, &Cen_Kriz, 1, 2},
        FiguraCase{"diagonal_cross", ZjistiDia_Kriz, "X...X .X.X. ..X.. .X.X. X...X", "DIA_KRIZ.WAV", 500000, &Dia_Kriz, 2, 2},
        FiguraCase{"full_card", ZjistiBingo, test::Plny, "BINGO.WAV", 1000000, &Bingo, 3, 2},
        FiguraCase{"mosaic", ZjistiMozaiku, ".X.X. X.X.X .X.X. X.X.X .X.X.", "MOZAIKA.WAV", 700000, &Mozaika, 4, 2}),
    [](const auto& tc) { return std::string(tc.param.jmeno); });

TEST_F(Oceneni, CornersWaitForTwoDrawnNumbersOfBAndO) {
  Tickets(1);
  Losy[1] = Obrazek("X...X ..... ..... ..... X...X", 1);
  struct {
    int b, o;  // numbers still in the drum
    bool paid;
  } const cases[] = {{19, 10, false}, {10, 19, false}, {20, 20, false}, {18, 18, true}};
  // A letter starts with 20 numbers, so 19 left means one drawn and 18 left means two. One B is
  // too few even with ten O numbers drawn. Only the last case pays, so the final 300000 also shows
  // that the refused cases added nothing.
  for (const auto& k : cases) {
    RohyByly = false;
    MaxRand[1] = static_cast<uint8_t>(k.b);
    MaxRand[5] = static_cast<uint8_t>(k.o);
    ZjistiRohy();
    EXPECT_EQ(RohyByly, k.paid) << k.b << " " << k.o;
  }
  EXPECT_EQ(Score[1], 300000);
}

TEST_F(Oceneni, MoneySaturatesInsteadOfWrapping) {
  Tickets(1);
  Losy[1] = Obrazek(test::Plny, 1);
  // Adding the 1000000 prize would give 2148000000, which is 516353 more than a signed 32-bit
  // integer can hold.
  Score[1] = 2147000000;
  ZjistiBingo();
  EXPECT_EQ(Score[1], 2147483647);
}

TEST_F(Oceneni, WaitingCountLeavesOutFullCards) {
  Tickets(4);
  // A ticket waits when exactly one cell is unmarked. Tickets 1 and 3 have 24 marks and count; the
  // full card with 25 and ticket 4 with 23 do not.
  Losy[1] = Obrazek("XXXXX XXXXX XXXXX XXXXX XXXX.", 1);
  Losy[2] = Obrazek(test::Plny, 2);
  Losy[3] = Obrazek(".XXXX XXXXX XXXXX XXXXX XXXXX", 3);
  Losy[4] = Obrazek("..XXX XXXXX XXXXX XXXXX XXXXX", 4);
  EXPECT_EQ(PocetZaplnenychPoli(1), 24);
  EXPECT_EQ(PocetZaplnenychPoli(2), 25);
  EXPECT_EQ(PocetZaplnenychPoli(4), 23);
  EXPECT_EQ(PocetCekajicichNaBingo(), 2);
  PocetLosu = 2;  // only tickets in play count
  EXPECT_EQ(PocetCekajicichNaBingo(), 1);
}

// The inside of the ring, as the count shows it.
std::vector<uint8_t> Ring() {
  // The pixels are collected in a fixed scan order, so two results can be compared directly.
  std::vector<uint8_t> v;
  for (int y = 356 - 15; y <= 356 + 15; ++y) {
    for (int x = 598 - 15; x <= 598 + 15; ++x) {
      if ((x - 598) * (x - 598) + (y - 356) * (y - 356) <= 15 * 15) v.push_back(Gr().At(x, y));
    }
  }
  return v;
}

TEST_F(Oceneni, WaitingCountBlanksTheRingBeforeWriting) {
  Cekajici(7);
  const std::vector<uint8_t> sedm = Ring();
  EXPECT_NE(std::count(sedm.begin(), sedm.end(), Yellow), 0);
  EXPECT_EQ(std::count(sedm.begin(), sedm.end(), Yellow) + std::count(sedm.begin(), sedm.end(), Black),
            static_cast<long>(sedm.size()));
  Cekajici(18);
  EXPECT_NE(Ring(), sedm);
  // Showing 7 again after 18 gives the first picture only if the two-digit number was blanked out
  // before the new one was written.
  Cekajici(7);
  EXPECT_EQ(Ring(), sedm);
  // The ring itself is left alone.
  EXPECT_EQ(Gr().At(598, 356 - 20), Green);
}

}  // namespace
}  // namespace tahlos
