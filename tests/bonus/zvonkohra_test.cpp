/*
 * Plays the bell duel Zvonkohra under scripted mouse input and checks the sounds, scores and
 * screen it leaves behind, after testing its three small calculations on their own. A duel test
 * first learns the winning bell by seeding the generator and taking one draw, then builds its
 * click script round that bell. The same seed is set again just before the duel, so the draw
 * repeats. Results come back through the show's recorded cues and the global Score table, which is
 * why each duel test builds its HeadlessShow before the duel starts.
 */
#include "bonus/zvonkohra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bonus/bonus.h"
#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/random.h"
#include "screen/score.h"
#include "screen/zvuky.h"
#include "support/headless.h"

namespace tahlos {
namespace {

// Recorded cues carry the Cesta prefix, so expected names need it too. The comparison is exact,
// letter case included: "potlesk.wav" but "Smich.WAV".
std::string Cue(const std::string& name) { return std::string(Cesta) + name; }

TEST(ZvonkohraPrvniSoutezici, FollowsTheDrawnNumberRoundTheTickets) {
  struct Pripad {
    int16_t tickets;
    uint8_t cislo;
    uint8_t prvni;
  };
  // The number counts round the tickets from 1, never giving 0: 37 over 12 tickets leaves 1, 100
  // leaves 4, while the exact multiples 12 over 12 and 40 over 20 land on the last ticket.
  for (const Pripad p : {Pripad{12, 37, 1}, Pripad{12, 12, 12}, Pripad{20, 20, 20}, Pripad{20, 40, 20},
                         Pripad{12, 1, 1}, Pripad{12, 100, 4}, Pripad{1, 55, 1}}) {
    PocetLosu = p.tickets;
    EXPECT_EQ(zvonky::PrvniSoutezici(p.cislo), p.prvni) << p.tickets << " tickets, number " << int{p.cislo};
  }
  // The loop leaves the global PocetLosu at 1, its last case, which would otherwise leak into
  // later tests in the same process.
  ResetGlobals();
}

TEST(ZvonkohraGetPosition, MapsTheCursorXToBellPositions) {
  struct Pripad {
    int16_t x;
    uint8_t poz;
  };
  // Positions are 75 pixels wide and begin at x 220: 294 is the last pixel of the first, 295 the
  // first of the second. The sixth is cut short, running only from 595 to the window's edge at
  // 620.
  for (const Pripad p : {Pripad{220, 1}, Pripad{294, 1}, Pripad{295, 2}, Pripad{444, 3}, Pripad{520, 5},
                         Pripad{594, 5}, Pripad{595, 6}, Pripad{620, 6}}) {
    EXPECT_EQ(zvonky::GetPosition(p.x), p.poz) << "x " << p.x;
  }
}

TEST(ZvonkohraVyhra, MatchesThePrizeTableAndGoesToZeroAndBelow) {
  // Prize factor by bells (rows 2..6) and wrong guesses (columns 0..5).
  const int tabulka[7][6] = {{}, {}, {6, 4}, {12, 9, 6}, {20, 16, 12, 8}, {30, 25, 20, 15, 10},
                             {42, 36, 30, 24, 18, 12}};
  for (uint8_t pocet = 2; pocet <= 6; ++pocet) {
    // The prize is bells * (bells - wrong + 1) * 5000, so 4 bells with 3 wrong give 4 * 2 * 5000 =
    // 40000.
    for (int chyby = 0; chyby < pocet; ++chyby) {
      EXPECT_EQ(zvonky::Vyhra(pocet, chyby), tabulka[pocet][chyby] * 5000)
          << int{pocet} << " bells, " << chyby << " wrong";
    }
  }
  // Re-clicking vanished bells lets wrong guesses outnumber the bells, so the factor is not
  // clamped: 2 bells give 0 at 3 wrong and a loss at 4. The count of 300 also shows that it is not
  // cut down to eight bits.
  EXPECT_EQ(zvonky::Vyhra(2, 3), 0);
  EXPECT_EQ(zvonky::Vyhra(2, 4), -10000);
  EXPECT_EQ(zvonky::Vyhra(6, 300), int64_t{6} * (6 - 300 + 1) * 5000);
}

// The bell the seed hides the prize under: the duel's first draw.
uint8_t SpravnyZvonek(uint64_t seed, uint8_t pocet) {
  // This uses up a draw, so the duel must be seeded again with the same value, as Odehraj does.
  RandSeed(seed);
  return static_cast<uint8_t>(Random(pocet) + 1);
}

// The step of 75 would put the sixth bell at 645, outside the window that ends at 620, so it gets
// 600, still within position 6.
int XZvonku(uint8_t k) { return k == 6 ? 600 : 270 + 75 * (k - 1); }

// One left click per entry on the cursor x given, each after the last bell has opened.
std::string Kliky(const std::vector<int>& xs, int start = 1000) {
  std::string script;
  // With the default start the first click falls at 1100 and the second at 2600. The height 100
  // lies inside the window's 50 to 150.
  int t = start;
  for (int x : xs) {
    script += "at " + std::to_string(t) + " move " + std::to_string(x) + " 100\n";
    script += "at " + std::to_string(t + 100) + " click left\n";
    t += 1500;
  }
  return script;
}

struct Duel {
  int16_t tickets = 12;
  uint8_t cislo = 37;
  uint8_t pocet = 2;
  uint64_t seed = 7;
};

struct PoDuelu {
  std::vector<std::string> cues;
  uint8_t hrac1 = 0, hrac2 = 0;
};

// The two ticket numbers named at the start of the duel.
void Soutezici(PoDuelu& po) {
  // The ASSERT macros need a function returning void, hence the result passed by reference. On
  // failure they leave only this function: the caller goes on with both numbers still 0.
  const auto soutezi = std::find(po.cues.begin(), po.cues.end(), Cue("soutezi.WAV"));
  ASSERT_NE(soutezi, po.cues.end());
  ASSERT_LT(soutezi + 1, po.cues.end());
  const std::string& prvni = *(soutezi + 1);
  // After the prefix is cut off "1.WAV" remains, and stoi stops at the dot.
  po.hrac1 = static_cast<uint8_t>(std::stoi(prvni.substr(Cesta.size())));
  // A lone contestant stands for both; the second number is read only when "a.WAV" follows the
  // first.
  po.hrac2 = po.hrac1;
  if (soutezi + 3 < po.cues.end() && *(soutezi + 2) == Cue("a.WAV")) {
    po.hrac2 = static_cast<uint8_t>(std::stoi((soutezi + 3)->substr(Cesta.size())));
  }
}

PoDuelu Odehraj(HeadlessShow& show, const Duel& d) {
  PocetLosu = d.tickets;
  // Equal starting balances make any change readable as the prize, and leave room for a negative
  // one.
  for (int t = 1; t <= PocetLosuMax; ++t) Score[t] = 100000;
  // Seeding comes directly before the duel, so that its first draw matches the one SpravnyZvonek
  // took.
  RandSeed(d.seed);
  Zvonkohra(d.cislo, d.pocet);
  PoDuelu po;
  po.cues = show.cues();
  Soutezici(po);
  return po;
}

long Pocet(const std::vector<std::string>& cues, const std::string& name) {
  return std::count(cues.begin(), cues.end(), Cue(name));
}

TEST(Zvonkohra, PrizeShrinksWithEveryWrongGuessAndTurnsAlternate) {
  struct Pripad {
    uint8_t pocet;
    int chyby;  // wrong guesses before the right bell, re-clicking vanished bells when needed
  };
  for (const Pripad p : {Pripad{2, 0}, Pripad{2, 1}, Pripad{2, 2}, Pripad{2, 3}, Pripad{2, 4}, Pripad{4, 3},
                         Pripad{5, 2}}) {
    SCOPED_TRACE(std::to_string(p.pocet) + " bells, " + std::to_string(p.chyby) + " wrong");
    const uint64_t seed = 11 + p.chyby;
    const uint8_t spravne = SpravnyZvonek(seed, p.pocet);
    std::vector<int> xs;
    std::vector<uint8_t> spatne;
    for (uint8_t k = 1; k <= p.pocet; ++k) {
      if (k != spravne) spatne.push_back(k);
    }
    // The wrong bells are used in turn and then again: with 2 bells there is just one, so 4 wrong
    // guesses click it four times.
    for (int i = 0; i < p.chyby; ++i) xs.push_back(XZvonku(spatne[i % spatne.size()]));
    xs.push_back(XZvonku(spravne));

    HeadlessShow show({.script = Kliky(xs)});
    const PoDuelu po = Odehraj(show, {.cislo = 37, .pocet = p.pocet, .seed = seed});
    EXPECT_EQ(po.hrac1, 1);
    EXPECT_NE(po.hrac2, po.hrac1);
    EXPECT_EQ(Pocet(po.cues, "Smich.WAV"), p.chyby);
    EXPECT_EQ(Pocet(po.cues, "ZVONEK.WAV"), 1);
    ASSERT_FALSE(po.cues.empty());
    EXPECT_EQ(po.cues.back(), Cue("potlesk.wav"));

    // The turn passes after each wrong guess, so an even count brings it back to the first
    // contestant. With 3 wrong out of 2 bells the second one wins 0.
    const uint8_t vitez = p.chyby % 2 == 0 ? po.hrac1 : po.hrac2;
    const uint8_t porazeny = vitez == po.hrac1 ? po.hrac2 : po.hrac1;
    EXPECT_EQ(Score[vitez], 100000 + zvonky::Vyhra(p.pocet, p.chyby));
    EXPECT_EQ(Score[porazeny], 100000);
  }
}

TEST(Zvonkohra, AnnouncesBothContestantsInOrder) {
  const uint8_t spravne = SpravnyZvonek(5, 3);
  HeadlessShow show({.script = Kliky({XZvonku(spravne)})});
  const PoDuelu po = Odehraj(show, {.tickets = 20, .cislo = 40, .pocet = 3, .seed = 5});
  EXPECT_EQ(po.hrac1, 20);
  const std::vector<std::string> zacatek(po.cues.begin(), po.cues.begin() + 5);
  EXPECT_EQ(zacatek, (std::vector<std::string>{Cue("cililink.WAV"), Cue("soutezi.WAV"), Cue("20.WAV"),
                                               Cue("a.WAV"), Cue(std::to_string(po.hrac2) + ".WAV")}));
  // The first element of a record is its time: the pauses checked are those after the opening
  // sound and after the first number.
  const auto zaznamy = show.cue_records();
  EXPECT_GE(zaznamy[1].first - zaznamy[0].first, 100u);
  EXPECT_GE(zaznamy[3].first - zaznamy[2].first, 100u);
}

TEST(Zvonkohra, LeavesTheCursorHiddenAndConfinedToTheWindow) {
  const uint8_t spravne = SpravnyZvonek(8, 2);
  HeadlessShow show({.script = Kliky({XZvonku(spravne)})});
  Odehraj(show, {.cislo = 8, .pocet = 2, .seed = 8});
  EXPECT_FALSE(show.host().CursorShown());
  // Two opposite corners cover all four limits, and being fed after the duel they show that the
  // confinement outlasts it.
  show.host().FeedMotion(0, kScreenH - 1);
  EXPECT_EQ(show.host().MouseX(), 220);
  EXPECT_EQ(show.host().MouseY(), 150);
  show.host().FeedMotion(kScreenW - 1, 0);
  EXPECT_EQ(show.host().MouseX(), 620);
  EXPECT_EQ(show.host().MouseY(), 50);
}

TEST(Zvonkohra, SixthBellAnswersAtTheRightEdge) {
  // Searches for a seed whose first draw picks bell 6, so that the five clicks before it are all
  // wrong.
  uint64_t seed = 1;
  while (SpravnyZvonek(seed, 6) != 6) ++seed;
  HeadlessShow show({.script = Kliky({270, 345, 420, 495, 570, 610})});
  const PoDuelu po = Odehraj(show, {.cislo = 100, .pocet = 6, .seed = seed});
  EXPECT_EQ(Pocet(po.cues, "Smich.WAV"), 5);
  EXPECT_EQ(Pocet(po.cues, "ZVONEK.WAV"), 1);
  // Five wrong guesses hand the sixth turn to the second contestant: 6 * (6 - 5 + 1) = 12 times
  // 5000.
  EXPECT_EQ(Score[po.hrac2], 100000 + 12 * 5000);
}

TEST(Zvonkohra, RightButtonAndClicksPastTheLastBellDoNothing) {
  const uint8_t spravne = SpravnyZvonek(3, 2);
  // With two bells, 3 minus the right one is the other: 1 gives 2 and 2 gives 1.
  const int spatny = XZvonku(static_cast<uint8_t>(3 - spravne));
  const std::string script =
      "at 1000 move " + std::to_string(spatny) + " 100\n"
      "at 1100 click right\n"
      "at 1500 press right\n"
      "at 1600 press left\n"
      "at 1700 release left\n"
      "at 1800 release right\n"
      "at 2500 move 500 100\n"   // position 4: no bell there
      "at 2600 click left\n"
      "at 3500 move 610 100\n"
      "at 3600 click left\n" +
      Kliky({XZvonku(spravne)}, 4500);
  HeadlessShow show({.script = script});
  const PoDuelu po = Odehraj(show, {.cislo = 3, .pocet = 2, .seed = 3});
  EXPECT_EQ(Pocet(po.cues, "Smich.WAV"), 0);
  EXPECT_EQ(Score[po.hrac1], 100000 + zvonky::Vyhra(2, 0));
  // The right bell is clicked at 4600; a duel ended by an earlier click would stop the clock
  // before that.
  EXPECT_GT(show.now(), 4500u);
}

TEST(Zvonkohra, OneTicketPlaysAlone) {
  const uint8_t spravne = SpravnyZvonek(9, 3);
  std::vector<int> xs;
  for (uint8_t k = 1; k <= 3; ++k) {
    if (k != spravne) xs.push_back(XZvonku(k));
  }
  xs.push_back(XZvonku(spravne));
  HeadlessShow show({.script = Kliky(xs), .timeout_ms = 60000});
  const PoDuelu po = Odehraj(show, {.tickets = 1, .cislo = 40, .pocet = 3, .seed = 9});
  // Any number over one ticket gives 1, and the turn stays with it through both wrong guesses.
  EXPECT_EQ(po.hrac1, 1);
  EXPECT_EQ(po.hrac2, 1);
  EXPECT_EQ(Pocet(po.cues, "a.WAV"), 0);
  EXPECT_EQ(Pocet(po.cues, "Smich.WAV"), 2);
  EXPECT_EQ(Score[1], 100000 + zvonky::Vyhra(3, 2));
}

TEST(Zvonkohra, RestoresTheScreenBeneathExactly) {
  const uint8_t spravne = SpravnyZvonek(21, 4);
  std::vector<int> xs = {XZvonku(spravne == 1 ? 2 : 1), XZvonku(spravne)};
  HeadlessShow show({.script = Kliky(xs)});
  // A busy picture under the window.
  for (int y = 0; y < kScreenH; y += 3) {
    // Colours run through 1, 4, 7, 10 and 13, never 0, so an area left blank would differ from the
    // picture.
    SetColor(1 + y % 15);
    Line(0, y, kScreenW - 1, (y * 7) % kScreenH);
  }
  std::vector<uint8_t> pred(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  // Odehraj is not used here: the winner's balance must start at 0, because it is later compared
  // with the bare prize.
  PocetLosu = 12;
  RandSeed(21);
  Zvonkohra(37, 4);
  const std::vector<uint8_t> po(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  // What the money board alone does to that picture: the winner's amount rewritten.
  const uint8_t vitez = [&] {
    PoDuelu d;
    d.cues = show.cues();
    Soutezici(d);
    return d.hrac2;
  }();
  // Puts the picture from before the duel back, so that the board's own drawing can be repeated on
  // it alone.
  for (int i = 0; i < kScreenW * kScreenH; ++i) PutPixel(i % kScreenW, i / kScreenW, pred[i]);
  const int32_t vyhra = Score[vitez];
  // SmazScore runs with the balance from before the duel and ZvysScore with the one after it, so
  // the pixels they change are the only ones allowed to differ.
  Score[vitez] = 0;
  SmazScore(vitez);
  Score[vitez] = vyhra;
  ZvysScore(vitez);
  const std::vector<uint8_t> ocekavano(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);

  EXPECT_EQ(vyhra, zvonky::Vyhra(4, 1));
  EXPECT_TRUE(po == ocekavano);
}

}  // namespace
}  // namespace tahlos
