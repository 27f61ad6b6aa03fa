/*
 * Tests the wheel bonus from its arithmetic up to whole rounds. Tables of cases first pin down the
 * rules for stopping, spinning again, paying and announcing; later tests then use those same
 * functions to compute what a spin or a round should give. Spins run on a HeadlessShow, with
 * results fed in by a lambda or with keys scripted relative to sound cues. Score, PocetLosu, KS
 * and RandomKS are globals shared with the code under test, so a test must set what it relies on
 * before calling in.
 */
#include "bonus/kolo_stesti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "bonus/bonus.h"
#include "base/globals.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/random.h"
#include "screen/zvuky.h"
#include "support/headless.h"

namespace tahlos {
namespace {

std::string Cue(const std::string& name) { return std::string(Cesta) + name; }

// Recorded cues carry the Cesta prefix while kolo::CueVysledku returns bare names, so expected
// lists pass through here before they are compared with show.cues().
std::vector<std::string> Cues(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back(Cue(n));
  return paths;
}

TEST(KoloZastavovaciSipka, StopsFourSectorsOnAfterTwoTurns) {
  struct Pripad {
    int zaznamenana, zastavi;
  };
  // The light runs towards lower numbers, so two turns and four sectors on from 10 is 10 - 36 + 32
  // = 6. Arrows 1 to 4 wrap past 1: 3 gives 15, and 4 gives 16 rather than 0.
  for (const Pripad p : {Pripad{10, 6}, Pripad{3, 15}, Pripad{16, 12}, Pripad{5, 1}, Pripad{4, 16},
                         Pripad{1, 13}}) {
    EXPECT_EQ(kolo::ZastavovaciSipka(p.zaznamenana), p.zastavi) << "noticed at " << p.zaznamenana;
  }
}

TEST(KoloIndexCeny, OppositeSectorsShareTheirLabel) {
  // Sixteen arrows share eight results, so arrow 13 pays the same as arrow 5.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(kolo::IndexCeny(k), k);
    EXPECT_EQ(kolo::IndexCeny(k + 8), k);
  }
}

TEST(KoloCekaniZpomaleni, WaitsRoundedPowersOfOnePointTwoTotalling3534) {
  // Entry j - 1 is 1.2 to the power j, rounded: 1.44 gives 1, 1.728 gives 2, and the 35th power
  // gives 591.
  const std::vector<uint32_t> cekani = {1,  1,  2,  2,  2,  3,  4,   4,   5,   6,   7,   9,
                                        11, 13, 15, 18, 22, 27, 32,  38,  46,  55,  66,  79,
                                        95, 114, 137, 165, 198, 237, 285, 342, 410, 492, 591};
  ASSERT_EQ(cekani.size(), static_cast<size_t>(kolo::kon));
  uint32_t celkem = 0;
  for (int j = 1; j <= kolo::kon; ++j) {
    EXPECT_EQ(kolo::CekaniZpomaleni(j), cekani[j - 1]) << "step " << j;
    celkem += kolo::CekaniZpomaleni(j);
  }
  EXPECT_EQ(celkem, 3534u);
}

TEST(KoloToceniZnovu, BonusAndZnovuSpinAgainBankrotOnlyAfterABonus) {
  struct Pripad {
    uint8_t vysledek;
    int bonus;
    bool znovu;
  };
  // Results 6 and 8 spin again whatever the bonus. Result 4 does so once the bonus, which starts
  // at 1, has reached 2; the other results end the round.
  for (const Pripad p : {Pripad{6, 2, true}, Pripad{8, 1, true}, Pripad{8, 3, true}, Pripad{4, 1, false},
                         Pripad{4, 2, true}, Pripad{1, 1, false}, Pripad{2, 3, false}, Pripad{5, 2, false},
                         Pripad{7, 1, false}, Pripad{3, 1, false}}) {
    EXPECT_EQ(kolo::ToceniZnovu(p.vysledek, p.bonus), p.znovu) << int{p.vysledek} << " with bonus " << p.bonus;
  }
}

TEST(KoloNovaHotovost, CreditsMultipliesAndWipesWithoutWrapping) {
  struct Pripad {
    int32_t pred;
    uint8_t vysledek;
    int bonus;
    int32_t po;
  };
  // Fixed amounts are multiplied by the bonus: result 5 with bonus 3 adds 3 * 60000. Result 2
  // multiplies the money by twice the bonus, so 10000 becomes 60000 with bonus 3. Result 4 wipes
  // the money with bonus 1 and leaves it alone with bonus 2. Sums beyond int32_t stop at its
  // limits, on the negative side too.
  for (const Pripad p : {Pripad{0, 5, 3, 180000}, Pripad{100, 1, 1, 45100}, Pripad{0, 3, 2, 30000},
                         Pripad{-5000, 7, 1, 25000}, Pripad{10000, 2, 3, 60000}, Pripad{0, 2, 1, 0},
                         Pripad{70000, 2, 1, 140000}, Pripad{50000, 4, 1, 0}, Pripad{50000, 4, 2, 50000},
                         Pripad{50000, 8, 1, 50000}, Pripad{2000000000, 2, 1, INT32_MAX},
                         Pripad{-2000000000, 2, 2, INT32_MIN}, Pripad{INT32_MAX - 10, 5, 1, INT32_MAX}}) {
    EXPECT_EQ(kolo::NovaHotovost(p.pred, p.vysledek, p.bonus), p.po)
        << p.pred << " result " << int{p.vysledek} << " bonus " << p.bonus;
  }
}

TEST(KoloCueVysledku, NamesTheAmountAndTheMultiplier) {
  struct Pripad {
    uint8_t vysledek;
    int bonus;
    std::vector<std::string> cues;
  };
  // The amount is spoken before the bonus is applied, with 45 put together from 40 and 5, and
  // "krat" follows when the bonus is above 1. Result 2 instead names the finished product, 2 * 3 =
  // 6.
  const std::vector<Pripad> pripady = {
      {1, 1, {"plus.wav", "40.wav", "5.wav", "tisic.wav"}},
      {3, 1, {"plus.wav", "15.wav", "tisic.wav"}},
      {5, 3, {"plus.wav", "60.wav", "tisic.wav", "krat.wav", "3.wav"}},
      {7, 2, {"plus.wav", "30.wav", "tisic.wav", "krat.wav", "2.wav"}},
      {2, 1, {"2.wav", "2xhotovo.wav"}},
      {2, 3, {"6.wav", "2xhotovo.wav"}},
      {4, 1, {"smich.wav"}},
  };
  for (const Pripad& p : pripady) {
    EXPECT_EQ(kolo::CueVysledku(p.vysledek, p.bonus), p.cues) << int{p.vysledek} << " bonus " << p.bonus;
  }
}

TEST(KoloVylosujHrace, EveryTicketPlaysOnceBeforeAnyPlaysTwice) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    ResetGlobals();
    PocetLosu = 3;
    KS = 3;
    // The deck lies in slots 1 to KS; slot 0 is filler.
    RandomKS = {0, 1, 2, 3};
    RandSeed(seed);
    std::set<uint8_t> prvniKolo;
    for (int i = 0; i < 3; ++i) prvniKolo.insert(kolo::VylosujHrace());
    EXPECT_EQ(prvniKolo, (std::set<uint8_t>{1, 2, 3})) << "seed " << seed;
    // The third draw itself refills the deck, so KS is back at 3 before anyone asks for a fourth
    // ticket, which then leaves 2.
    EXPECT_EQ(KS, 3);
    EXPECT_EQ(std::vector<uint8_t>(RandomKS.begin() + 1, RandomKS.begin() + 4), (std::vector<uint8_t>{1, 2, 3}));
    const uint8_t dalsi = kolo::VylosujHrace();
    EXPECT_TRUE(dalsi >= 1 && dalsi <= 3);
    EXPECT_EQ(KS, 2);
  }
  ResetGlobals();
}

TEST(KoloVylosujHrace, OneTicketAlwaysPlays) {
  ResetGlobals();
  PocetLosu = 1;
  KS = 1;
  RandomKS[1] = 1;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(kolo::VylosujHrace(), 1);
    // A deck of one must be full again after each draw, or the next call would have nothing to
    // deal.
    EXPECT_EQ(KS, 1);
  }
  ResetGlobals();
}

// The fill point inside arrow kt, in screen coordinates.
std::pair<int, int> BodSipky(int kt) {
  // The angle is measured from straight down and grows towards the right, as screen y points down.
  // Arrow 4 lies at 101.25 degrees, which puts its point at (533, 318), right of the centre (420,
  // 340) and a little above it.
  const double a = (22.5 * kt + 11.25) * std::numbers::pi / 180;
  return {280 + 140 + static_cast<int>(std::lround(std::sin(a) * 115)),
          180 + 160 + static_cast<int>(std::lround(std::cos(a) * 115))};
}

std::vector<int> RozsviceneSipky() {
  std::vector<int> lit;
  for (int kt = 1; kt <= 16; ++kt) {
    const auto [x, y] = BodSipky(kt);
    // One pixel stands for the whole arrow, so this depends on BodSipky matching the geometry
    // KresliKolo draws.
    if (Gr().At(x, y) == Yellow) lit.push_back(kt);
  }
  return lit;
}

TEST(KoloTocDokudNeskonci, SpinsAgainOnBonusZnovuAndForgivenBankrot) {
  struct Pripad {
    std::vector<uint8_t> vysledky;
    int bonus;
    std::vector<std::string> cues;
  };
  // The expected bonus is 1 plus the number of sixes. In 6, 4, 4, 7 the six raises it to 2, so
  // both fours are forgiven with "nevadi.wav" and the seven ends the spinning.
  const std::vector<Pripad> pripady = {
      {{5}, 1, {}},
      {{4}, 1, {}},
      {{8, 8, 4}, 1, {"TocDal.wav", "TocDal.wav"}},
      {{8, 2}, 1, {"TocDal.wav"}},
      {{6, 6, 5}, 3, {"bonus.wav", "TocDal.wav", "bonus.wav", "TocDal.wav"}},
      {{6, 4, 4, 7}, 2, {"bonus.wav", "TocDal.wav", "nevadi.wav", "TocDal.wav", "nevadi.wav", "TocDal.wav"}},
      {{6, 8, 2}, 2, {"bonus.wav", "TocDal.wav", "TocDal.wav"}},
  };
  for (const Pripad& p : pripady) {
    HeadlessShow show;
    kolo::KresliKolo();
    size_t n = 0;
    int predchozi = 0;
    const kolo::Toceni t = kolo::TocDokudNeskonci([&] {
      // The arrow the previous spin left lit is off before the next spin.
      EXPECT_TRUE(RozsviceneSipky().empty()) << "spin " << n;
      // Odd spins use the opposite arrow with the same label, so equal results in a row light
      // different arrows: 8, 8, 4 lights 8, 16 and 4.
      const int sipka = p.vysledky[n] + (n % 2 == 0 ? 0 : 8);
      kolo::RozsvitSipku(Yellow, sipka);
      predchozi = sipka;
      return kolo::Zastaveni{sipka, p.vysledky[n++]};
    });
    EXPECT_EQ(n, p.vysledky.size());
    EXPECT_EQ(t.posledni.vysledek, p.vysledky.back());
    EXPECT_EQ(t.posledni.sipka, predchozi);
    EXPECT_EQ(t.PocBonus, p.bonus);
    EXPECT_EQ(show.cues(), Cues(p.cues));
    const auto zaznamy = show.cue_records();
    for (size_t i = 0; i < zaznamy.size(); ++i) {
      // A "TocDal.wav" must come at least 200 ms after the cue before it; as the first record it
      // has none to measure from.
      if (zaznamy[i].second == Cue("TocDal.wav") && i > 0) {
        EXPECT_GE(zaznamy[i].first - zaznamy[i - 1].first, 200u);
      }
    }
  }
}

TEST(KoloVyplat, CreditsTheResultWithItsCuesAndApplause) {
  struct Pripad {
    int32_t pred;
    uint8_t vysledek;
    int bonus;
    int32_t po;
    std::vector<std::string> cues;
  };
  const std::vector<Pripad> pripady = {
      {0, 5, 3, 180000, {"plus.wav", "60.wav", "tisic.wav", "krat.wav", "3.wav", "potlesk.wav"}},
      {10000, 2, 3, 60000, {"6.wav", "2xhotovo.wav", "potlesk.wav"}},
      {50000, 4, 1, 0, {"smich.wav"}},
  };
  for (const Pripad& p : pripady) {
    HeadlessShow show;
    PocetLosu = 4;
    Score[2] = p.pred;
    kolo::Vyplat(2, p.vysledek, p.bonus);
    EXPECT_EQ(Score[2], p.po);
    // Ticket 1 stands for the players who must not be paid.
    EXPECT_EQ(Score[1], 0);
    EXPECT_EQ(show.cues(), Cues(p.cues));
  }
}

// Time in the light's loop when drawing costs nothing: a step is its 20 ms
// wait plus a tenth of a millisecond for the key test.
constexpr double kKrok = 20.1;

TEST(KoloRoztoc, StopsThirtySixArrowsOnAfterTheKeyAndSlowsBy3534Ms) {
  // Steps 13 and 29 are one turn apart and must both stop at arrow 15; step 40 puts the key in the
  // third turn.
  for (int krok : {6, 13, 29, 40}) {
    SCOPED_TRACE("key in step " + std::to_string(krok));
    const int t = static_cast<int>(kKrok * krok + 10);
    // Keys typed before the light runs, and more while it slows, change nothing.
    const std::string script = "at 0 key a\nat 0 key b\non start.wav +" + std::to_string(t) +
                               " key space\non start.wav +" + std::to_string(t + 400) +
                               " key x\non start.wav +" + std::to_string(t + 2000) + " key y\n";
    HeadlessShow show({.script = script});
    // Drawing must take no simulated time here, or the steps would last longer than kKrok and the
    // key would fall in another one.
    Gr().SetWorkSink(nullptr);
    kolo::KresliKolo();
    // The scripted keys are timed from this cue, so the start time is read right after it.
    Hraj(Cue("start.wav"));
    const uint32_t start = show.now();
    const kolo::Zastaveni z = kolo::Roztoc();
    const uint32_t trvani = show.now() - start;

    // The light starts at 16 and goes down one arrow a step: a key in step 6 is noticed at 10, and
    // the spin stops at 6.
    const int zaznamenana = 16 - krok % 16;
    EXPECT_EQ(z.sipka, kolo::ZastavovaciSipka(zaznamenana));
    EXPECT_EQ(z.vysledek, kolo::IndexCeny(z.sipka));
    EXPECT_EQ(RozsviceneSipky(), std::vector<int>{z.sipka});
    // Steps up to the key, 35 slowing steps with their waits, and the blinking.
    const uint32_t cekani = 20 * (krok + 1) + 35 * 20 + 3534 + 20 * 50;
    EXPECT_GE(trvani, cekani);
    // Each of the krok + 36 steps may add its tenth of a millisecond, with 3 ms to spare. For step
    // 6 the spin must take from 5374 to 5381 ms.
    EXPECT_LE(trvani, cekani + static_cast<uint32_t>(krok + 36) / 10 + 3);
    // The keys typed while the light slowed must be used up, or they would act on whatever reads
    // the keyboard next.
    EXPECT_FALSE(show.host().KeyPressed());
  }
}

TEST(KoloRoztoc, KeysBeforeTheLightRunsDoNotStopIt) {
  // Both keys come before the spin and must be dropped, so the light runs until the time limit
  // raises Halt with status 3.
  HeadlessShow show({.script = "at 0 key space\nat 0 key a\n", .timeout_ms = 20000});
  kolo::KresliKolo();
  try {
    kolo::Roztoc();
    ADD_FAILURE() << "the spin stopped without a key pressed while it ran";
  } catch (const Halt& h) {
    EXPECT_EQ(h.status, 3);
  }
}

// The number announced after "soutezi.WAV".
int Hrac(const std::vector<std::string>& cues) {
  const auto it = std::find(cues.begin(), cues.end(), Cue("soutezi.WAV"));
  // Zero is no ticket number, so a missing announcement fails the caller's range check.
  if (it == cues.end() || it + 1 == cues.end()) return 0;
  return std::stoi((it + 1)->substr(Cesta.size()));
}

TEST(KoloStesti, WholeRoundsDealTheDeckAndPayWhatTheyAnnounce) {
  std::string script;
  // Each repeated spin needs a key of its own, since a spin without one runs on until the time
  // limit. Occurrences are counted over the whole show, so these 24 serve all six rounds together.
  for (int n = 1; n <= 24; ++n) script += "on TocDal.wav " + std::to_string(n) + " +700 key space\n";
  for (int n = 1; n <= 6; ++n) {
    // The delay grows from 837 to 1522 ms, so the first spins of the rounds are stopped at
    // different moments.
    script += "on kolostes.WAV " + std::to_string(n) + " +" + std::to_string(700 + 137 * n) + " key space\n";
    script += "on potlesk.wav " + std::to_string(n) + " +300 click right\n";
    script += "on smich.wav " + std::to_string(n) + " +300 click right\n";
  }
  HeadlessShow show({.seed = 4242, .script = script, .timeout_ms = 600000});
  PocetLosu = 3;
  KS = 3;
  RandomKS = {0, 1, 2, 3};
  for (int t = 1; t <= 3; ++t) Score[t] = 20000;

  // Crossing coloured lines give the window a varied background, so a part not restored shows up
  // in the pixel comparison.
  for (int x = 0; x < kScreenW; x += 7) {
    SetColor(x % 16);
    Line(x, 0, kScreenW - 1 - x, kScreenH - 1);
  }
  std::set<int> hraci;
  for (int kol = 1; kol <= 6; ++kol) {
    SCOPED_TRACE("round " + std::to_string(kol));
    // The show's cue list keeps growing, so this round's cues are those past the old length.
    const size_t pred = show.cues().size();
    const std::array<int32_t, 21> skore = Score;
    const std::vector<uint8_t> obraz(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH);
    KoloStesti();
    const std::vector<std::string> vse = show.cues();
    const std::vector<std::string> cues(vse.begin() + static_cast<long>(pred), vse.end());
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front(), Cue("kolostes.WAV"));
    const int hrac = Hrac(cues);
    ASSERT_TRUE(hrac >= 1 && hrac <= 3);
    if (kol == 4) hraci.clear();  // the deck was refilled after the third round
    EXPECT_TRUE(hraci.insert(hrac).second) << "ticket " << hrac << " played twice in one deal";
    const int bonus = 1 + static_cast<int>(std::count(cues.begin(), cues.end(), Cue("bonus.wav")));
    // The final result is the one whose announcement closes the round.
    int nalezeno = 0;
    // Results 6 and 8 are left out because they spin again and cannot close a round; a four after
    // a bonus is skipped for the same reason.
    for (uint8_t v : {1, 2, 3, 4, 5, 7}) {
      if (v == 4 && bonus > 1) continue;
      std::vector<std::string> konec = Cues(kolo::CueVysledku(v, bonus));
      if (v != 4) konec.push_back(Cue("potlesk.wav"));
      // The size test must come first, or the subtraction could point before the first cue.
      if (cues.size() >= konec.size() && std::equal(konec.begin(), konec.end(), cues.end() - konec.size())) {
        ++nalezeno;
        EXPECT_EQ(Score[hrac], kolo::NovaHotovost(skore[hrac], v, bonus));
      }
    }
    // Exactly one announcement may match the end of the list, or the payment check above proves
    // nothing.
    EXPECT_EQ(nalezeno, 1);
    for (int t = 1; t <= 3; ++t) {
      if (t != hrac) {
        EXPECT_EQ(Score[t], skore[t]);
      }
    }
    // The window is gone; only the player's line on the money board may differ.
    for (int y = 176; y <= 474; ++y) {
      for (int x = 276; x <= 564; ++x) {
        // ASSERT ends the test at the first wrong pixel instead of reporting up to 86411 of them.
        ASSERT_EQ(Gr().At(x, y), obraz[y * kScreenW + x]) << "at " << x << ", " << y;
      }
    }
  }
  // The set was emptied before round 4, so this shows that the refilled deck dealt all three
  // tickets again.
  EXPECT_EQ(hraci, (std::set<int>{1, 2, 3}));
}

}  // namespace
}  // namespace tahlos
