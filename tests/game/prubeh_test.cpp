/*
 * Checks the course of a draw step by step: preparing the drum, drawing a ball, marking its number
 * on the tickets, announcing it, running the figure checks, playing the bonus rounds and pausing
 * before the next draw. The steps share global state, chiefly MaxRand and Pole for the drum, Losy
 * and PocetLosu for the tickets, and one flag per figure, so each test sets the globals it depends
 * on and calls a single step or a short run of them. Results are read from those globals, from the
 * cues recorded by HeadlessShow and from its clock.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <set>

#include "base/globals.h"
#include "draw/tah.h"
#include "figures/vzory.h"
#include "losy.h"
#include "platform/host/random.h"
#include "screen/komponenty.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using test::Cues;
using test::FigureCues;
using test::Obrazek;

TEST(Priprava, FillsTheDrumAndOpensAllFigures) {
  HeadlessShow show;
  PocetLosu = 7;
  // The drum, the flags, the dice record and KS are all left dirty on purpose, so the checks below
  // fail if PripravHru relies on any earlier value. Pole[2][1], for example, must go from 99 back
  // to 21.
  MaxRand = {0, 3, 0, 7, 0, 1};
  Pole[2][1] = 99;
  RohyByly = Bingo = Linie1 = Linie2 = Dia_Kriz = Cen_Kriz = Sloupec = Mozaika = true;
  KostkaHozeno[7].set(3);
  KS = 2;

  PripravHru();

  for (int L = 1; L <= 5; ++L) {
    EXPECT_EQ(MaxRand[L], 20);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(Pole[L][i], (L - 1) * 20 + i);
  }
  EXPECT_FALSE(RohyByly || Bingo || Linie1 || Linie2 || Dia_Kriz || Cen_Kriz || Sloupec || Mozaika);
  EXPECT_TRUE(KostkaHozeno[7].none());
  // KS and RandomKS are set up from PocetLosu, so the number of tickets has to be known before
  // PripravHru is called.
  EXPECT_EQ(KS, 7);
  for (int t = 1; t <= 7; ++t) EXPECT_EQ(RandomKS[t], t);
}

TEST(Buben, EveryNumberComesOutOnceFromItsLetterAndTheRestStaysInOrder) {
  // A fixed seed makes the same sequence of balls come out on every run.
  HeadlessShow show({.seed = 4242});
  PripravHru();
  std::set<int> drawn;
  for (int poc = 1; poc <= 100; ++poc) {
    uint8_t pismeno = 0, cislo = 0;
    ASSERT_TRUE(VylosujKouli(pismeno, cislo)) << poc;
    // Each letter owns twenty consecutive numbers: 47 gives 46 / 20 + 1 = 3, the letter N, and 100
    // gives 99 / 20 + 1 = 5.
    EXPECT_EQ((cislo - 1) / 20 + 1, pismeno) << int(cislo);
    EXPECT_TRUE(drawn.insert(cislo).second) << int(cislo);
    for (int L = 1; L <= 5; ++L) {
      // The first MaxRand[L] entries must stay strictly ascending, so taking a ball out has to
      // close the gap without moving the last entry into it. None of the entries that remain may
      // be a number already drawn.
      for (int i = 1; i < MaxRand[L]; ++i) ASSERT_LT(Pole[L][i], Pole[L][i + 1]);
      for (int i = 1; i <= MaxRand[L]; ++i) ASSERT_EQ(drawn.count(Pole[L][i]), 0u);
    }
  }
  EXPECT_EQ(drawn.size(), 100u);
  uint8_t pismeno = 7, cislo = 7;
  // After 100 balls every letter is empty, and the draw reports this by returning false.
  EXPECT_FALSE(VylosujKouli(pismeno, cislo));
}

TEST(Buben, EmptyLettersAreSkippedForwardCyclically) {
  // Index 0 of maxrand belongs to no letter. The search begins at start itself and moves forward,
  // wrapping from 5 to 1: with only N filled and start 5 it tries 5, 1 and 2 before it finds 3. A
  // result of 0 is no valid letter and means the drum is empty.
  const struct {
    std::array<uint8_t, 6> maxrand;
    uint8_t start, expected;
  } cases[] = {
      {{0, 4, 0, 0, 0, 2}, 3, 5},  // only B and O left, N chosen: O
      {{0, 4, 0, 0, 0, 2}, 5, 5},
      {{0, 4, 0, 0, 0, 0}, 2, 1},  // after O comes B again
      {{0, 4, 0, 0, 0, 0}, 5, 1},
      {{0, 0, 0, 1, 0, 0}, 5, 3},
      {{0, 20, 20, 20, 20, 20}, 4, 4},
      {{0, 0, 0, 0, 0, 0}, 1, 0},  // nothing left
  };
  for (const auto& k : cases) {
    MaxRand = k.maxrand;
    EXPECT_EQ(NeprazdnePismeno(k.start), k.expected) << int(k.start);
  }
}

TEST(Buben, WithOnlyBAndOLeftEveryBallIsBOrO) {
  HeadlessShow show({.seed = 77});
  PripravHru();
  MaxRand[2] = MaxRand[3] = MaxRand[4] = 0;
  // B and O hold 20 balls each, so 40 draws take out exactly what is left and every one of them
  // must succeed.
  for (int i = 0; i < 40; ++i) {
    uint8_t pismeno = 0, cislo = 0;
    ASSERT_TRUE(VylosujKouli(pismeno, cislo));
    EXPECT_TRUE(pismeno == 1 || pismeno == 5) << int(pismeno);
  }
  EXPECT_EQ(MaxRand[1] + MaxRand[5], 0);
}

TEST(Znaceni, MarksTheNumberOnlyInItsLettersColumn) {
  PocetLosu = 3;
  // All three tickets carry the same numbers, so one call could mark every one of them. What stays
  // unmarked is then due to the wrong column or to a ticket out of play.
  Losy[1] = test::PlatnyLos(0);
  Losy[2] = test::PlatnyLos(0);
  Losy[3] = test::PlatnyLos(0);
  Losy[3][2][1] = Losy[1][1][1];  // a number in a foreign column is never found
  const uint8_t cislo = Losy[1][1][1];
  OznacCislo(1, cislo);
  EXPECT_EQ(Losy[1][1][1], cislo + Pricti);
  EXPECT_EQ(Losy[2][1][1], cislo + Pricti);
  EXPECT_EQ(Losy[3][2][1], cislo);
  EXPECT_EQ(ZaplnenaPole(Losy[1]), 1);
  OznacCislo(1, cislo);  // a marked cell stays as it is
  EXPECT_EQ(Losy[1][1][1], cislo + Pricti);
  PocetLosu = 1;
  const uint8_t dalsi = Losy[2][5][3];
  OznacCislo(5, dalsi);
  EXPECT_EQ(Losy[1][5][3], dalsi + Pricti);
  EXPECT_EQ(Losy[2][5][3], dalsi);  // not in play
}

TEST(Ohlaseni, LetterThenNumberCues) {
  // Numbers up to 20 have a recording of their own. Above that the tens come first and then the
  // units, which are left out for round tens: 47 plays 40 and 7, while 30 plays only 30. 100 is a
  // single recording again.
  const struct {
    uint8_t pismeno, cislo;
    std::vector<std::string> cues;
  } cases[] = {
      {1, 7, Cues({"B.WAV", "7.WAV"})},          {1, 20, Cues({"B.WAV", "20.WAV"})},
      {2, 21, Cues({"I.WAV", "20.WAV", "1.WAV"})}, {2, 30, Cues({"I.WAV", "30.WAV"})},
      {3, 47, Cues({"N.WAV", "40.WAV", "7.WAV"})}, {4, 61, Cues({"G.WAV", "60.WAV", "1.WAV"})},
      {5, 99, Cues({"O.WAV", "90.WAV", "9.WAV"})}, {5, 100, Cues({"O.WAV", "100.WAV"})},
  };
  for (const auto& k : cases) {
    // A new show for each case keeps its cue list apart from that of the case before.
    HeadlessShow show;
    OhlasKouli(k.pismeno, k.cislo);
    EXPECT_EQ(show.cues(), k.cues) << int(k.cislo);
  }
}

// The schedule of the figure checks, seen through what they pay.
struct RozvrhCase {
  const char* jmeno;
  std::string_view obraz;
  uint16_t poc;
  uint8_t pismeno;
  bool rohy_uz;  // corners already won
  std::vector<std::string> figures;
  friend std::ostream& operator<<(std::ostream& o, const RozvrhCase& k) { return o << k.jmeno; }
};

// The figures of draw poc (letter pismeno), the waiting count kept in cekbin.
void Figury(uint16_t poc, uint8_t pismeno, uint8_t& cekbin) {
  // Every call builds a new StavPrubehu, so the last waiting count is the only part of it carried
  // from one draw to the next. The figure flags survive separately because they are globals.
  StavPrubehu p{.Poc = poc, .Pismeno = pismeno, .CekBinOld = cekbin};
  ZjistiFigury(p);
  cekbin = p.CekBinOld;
}

class Rozvrh : public ::testing::TestWithParam<RozvrhCase> {};

TEST_P(Rozvrh, RunsEachDetectorOnlyFromItsDraw) {
  const RozvrhCase& k = GetParam();
  HeadlessShow show({.auto_operator = true});
  KresliKomponenty();
  PocetLosu = 2;
  Losy[1] = test::PlatnyLos(1);
  Losy[2] = Obrazek(k.obraz, 2);
  // Ten numbers drawn of every letter satisfy the corners' own minimum, so only the draw number,
  // the letter and the flags decide which checks can pay.
  for (auto& m : MaxRand) m = 10;
  RohyByly = k.rohy_uz;
  uint8_t cekbin = 0;
  Figury(k.poc, k.pismeno, cekbin);
  EXPECT_EQ(FigureCues(show.cues()), k.figures);
}

constexpr std::string_view RohyObr = "X...X ..... ..... ..... X...X";
constexpr std::string_view RadaObr = "..... ..... ..... XXXXX .....";
// Rows 1 and 5 also contain the four corners. The cases that use this picture draw the letter N,
// for which corners are not checked, so only line prizes appear.
constexpr std::string_view DveRadyObr = "XXXXX ..... ..... ..... XXXXX";
constexpr std::string_view KrizObr = "..X.. ..X.. XXXXX ..X.. ..X..";
constexpr std::string_view DiaKrizObr = "X...X .X.X. ..X.. .X.X. X...X";
constexpr std::string_view MozaikaObr = ".X.X. X.X.X .X.X. X.X.X .X.X.";

// Cases come in pairs around a threshold: one line pays from draw 6, the centred cross from 10,
// two lines from 11, the mosaic from 17 and the full card from 26. Corners need draw 5 and a B or
// O ball. The diagonal cross waits until the corners are won, which may happen earlier in the same
// call. Its middle cells also form face 5 of the dice, hence KOSTKA.WAV. A full card is paid
// before the other figures and does not stop them.
INSTANTIATE_TEST_SUITE_P(
    Tahy, Rozvrh,
    ::testing::Values(
        RozvrhCase{"corners_draw4", RohyObr, 4, 1, false, {}},
        RozvrhCase{"corners_draw5_B", RohyObr, 5, 1, false, Cues({"4ROHY.WAV"})},
        RozvrhCase{"corners_draw5_O", RohyObr, 5, 5, false, Cues({"4ROHY.WAV"})},
        RozvrhCase{"corners_I", RohyObr, 50, 2, false, {}},
        RozvrhCase{"corners_N", RohyObr, 50, 3, false, {}},
        RozvrhCase{"corners_G", RohyObr, 50, 4, false, {}},
        RozvrhCase{"line_draw5", RadaObr, 5, 2, false, {}},
        RozvrhCase{"line_draw6", RadaObr, 6, 2, false, Cues({"1LINIE.WAV"})},
        RozvrhCase{"two_lines_draw10", DveRadyObr, 10, 3, false, Cues({"1LINIE.WAV"})},
        RozvrhCase{"two_lines_draw11", DveRadyObr, 11, 3, false, Cues({"1LINIE.WAV", "2LINIE.WAV"})},
        RozvrhCase{"cross_draw9", KrizObr, 9, 3, false, Cues({"1LINIE.WAV", "SLOUPEC.WAV"})},
        RozvrhCase{"cross_draw10", KrizObr, 10, 3, false,
                   Cues({"1LINIE.WAV", "CEN_KRIZ.WAV", "SLOUPEC.WAV"})},
        RozvrhCase{"diagonal_before_corners", DiaKrizObr, 40, 3, false, Cues({"KOSTKA.WAV"})},
        RozvrhCase{"diagonal_after_corners", DiaKrizObr, 40, 3, true, Cues({"KOSTKA.WAV", "DIA_KRIZ.WAV"})},
        RozvrhCase{"corners_then_diagonal", DiaKrizObr, 40, 5, false,
                   Cues({"KOSTKA.WAV", "4ROHY.WAV", "DIA_KRIZ.WAV"})},
        RozvrhCase{"mosaic_draw16", MozaikaObr, 16, 3, false, {}},
        RozvrhCase{"mosaic_draw17", MozaikaObr, 17, 3, false, Cues({"MOZAIKA.WAV"})},
        RozvrhCase{"full_card_draw25", test::Plny, 25, 1, false,
                   Cues({"4ROHY.WAV", "1LINIE.WAV", "2LINIE.WAV", "CEN_KRIZ.WAV", "DIA_KRIZ.WAV", "SLOUPEC.WAV",
                         "MOZAIKA.WAV"})},
        RozvrhCase{"full_card_draw26", test::Plny, 26, 5, false,
                   Cues({"BINGO.WAV", "4ROHY.WAV", "1LINIE.WAV", "2LINIE.WAV", "CEN_KRIZ.WAV", "DIA_KRIZ.WAV",
                         "SLOUPEC.WAV", "MOZAIKA.WAV"})}),
    [](const auto& tc) { return std::string(tc.param.jmeno); });

TEST(RozvrhOnce, AWonFigureIsNotPaidAgain) {
  HeadlessShow show({.auto_operator = true});
  KresliKomponenty();
  PocetLosu = 2;
  Losy[1] = Obrazek(RadaObr, 1);
  Losy[2] = test::PlatnyLos(2);
  uint8_t cekbin = 0;
  // Ticket 1 wins the line on the first draw that allows it, which closes Linie1 before ticket 2
  // completes the same row.
  Figury(6, 2, cekbin);
  Losy[2] = Obrazek(RadaObr, 2);  // a later line is too late
  Figury(7, 2, cekbin);
  EXPECT_EQ(FigureCues(show.cues()), Cues({"1LINIE.WAV"}));
  EXPECT_EQ(Score[1], 200000);
  EXPECT_EQ(Score[2], 0);
}

TEST(WaitingCount, CountIsShownAndAnnouncedOnlyWhenItChanges) {
  HeadlessShow show({.auto_operator = true});
  KresliKomponenty();
  PocetLosu = 3;
  for (int t = 1; t <= 3; ++t) Losy[t] = test::PlatnyLos(t);
  Losy[1] = Obrazek("XXXXX XXXXX XXXXX XXXXX XXXX.", 1);
  // With the other figures closed and Bingo left open, the cues heard can come only from the
  // waiting count or from a full card.
  RohyByly = Linie1 = Linie2 = Sloupec = Cen_Kriz = Dia_Kriz = Mozaika = true;
  uint8_t cekbin = 0;

  Figury(25, 2, cekbin);  // too early to count
  EXPECT_EQ(cekbin, 0);
  EXPECT_TRUE(show.cues().empty());

  Figury(26, 2, cekbin);
  EXPECT_EQ(cekbin, 1);
  EXPECT_EQ(show.cues(), Cues({"cekajici.wav"}));

  Figury(27, 2, cekbin);  // unchanged: nothing shown or played
  EXPECT_EQ(show.cues(), Cues({"cekajici.wav"}));

  // Ticket 2 now misses one cell too, so the count rises from 1 to 2 and is announced a second
  // time.
  Losy[2] = Obrazek(".XXXX XXXXX XXXXX XXXXX XXXXX", 2);
  Figury(28, 2, cekbin);
  EXPECT_EQ(cekbin, 2);
  EXPECT_EQ(show.cues(), Cues({"cekajici.wav", "cekajici.wav"}));

  // Ticket 1 completes: the full card is paid, the count drops to 1 and shows 0, unannounced.
  Losy[1] = Obrazek(test::Plny, 1);
  Figury(29, 2, cekbin);
  EXPECT_TRUE(Bingo);
  EXPECT_EQ(cekbin, 1);
  const auto cues = show.cues();
  EXPECT_EQ(std::count(cues.begin(), cues.end(), test::Cue("cekajici.wav")), 2);
  EXPECT_EQ(FigureCues(cues), Cues({"BINGO.WAV"}));
  EXPECT_EQ(Score[1], 1000000);
}

TEST(Bonus, BellDuelOnEveryTwentiethDrawWheelOnTheOtherFifths) {
  const struct {
    uint16_t poc;
    const char* expected;  // first cue of the round, or none
  } cases[] = {{5, "kolostes.WAV"}, {10, "kolostes.WAV"}, {15, "kolostes.WAV"}, {20, "cililink.WAV"},
               {25, "kolostes.WAV"}, {40, "cililink.WAV"}, {7, nullptr}, {21, nullptr}};
  for (const auto& k : cases) {
    // Each case has its own fixed seed, 1005 for draw 5, so the bonus rounds run the same way
    // every time.
    HeadlessShow show({.seed = 1000u + k.poc, .auto_operator = true});
    KresliKomponenty();
    PocetLosu = 4;
    for (int t = 1; t <= 4; ++t) Losy[t] = test::PlatnyLos(t);
    // PripravHru must come after PocetLosu is set, because it fills KS and RandomKS for that many
    // tickets.
    PripravHru();
    BonusovaKola({.Poc = k.poc, .Cislo = 47});
    const auto cues = show.cues();
    if (k.expected == nullptr) {
      EXPECT_TRUE(cues.empty()) << k.poc;
    } else {
      // Exactly one opening cue of the expected round and none of the other: draws 20 and 40
      // divide by five as well, yet must not start the wheel too.
      EXPECT_EQ(std::count(cues.begin(), cues.end(), test::Cue(k.expected)), 1) << k.poc;
      const auto other = test::Cue(std::string(k.expected) == "kolostes.WAV" ? "cililink.WAV" : "kolostes.WAV");
      EXPECT_EQ(std::count(cues.begin(), cues.end(), other), 0) << k.poc;
    }
  }
}

TEST(Pacing, AfterAPaidFigureTheShowStopsUntilResumed) {
  HeadlessShow show({.script = "at 6000 click right\n"});
  Cekani = true;
  PockejPoTahu();
  EXPECT_FALSE(Cekani);
  // The pace is waited in full after the click at 6000, so the stop does not use up any of
  // DelayTime.
  EXPECT_GE(show.now(), 6000u + DelayTime);
}

TEST(Pacing, WithoutAFigureOnlyThePaceIsWaited) {
  HeadlessShow show({.script = "at 6000 click right\n"});
  DelayTime = 1000;
  PockejPoTahu();
  EXPECT_GE(show.now(), 1000u);
  // Ending before the scripted click at 6000 shows that the pause did not wait for the operator.
  EXPECT_LT(show.now(), 6000u);
}

}  // namespace
}  // namespace tahlos
