/*
 * Runs the title code under chosen random seeds and scripted input, then checks which grid
 * positions it visits, which dots it draws and when it plays its sounds. The grid tests call the
 * walk and the dot lookups directly, with no show behind them. The picture test plays the title
 * inside a HeadlessShow and copies the screen out. The sequence tests run Titulky to its end and
 * measure from the cue times the show recorded. Randomness and graphics are shared state reached
 * through RandSeed and Gr(), so Navstevy and Titulek seed on each call before running the code.
 */
#include "titles/titulky.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/graph.h"
#include "platform/host/random.h"
#include "screen/zvuky.h"
#include "support/headless.h"
#include "titles/hlavni_titulek.h"

namespace tahlos {
namespace {

using titulek::maxx;
using titulek::maxy;

std::string Cue(const std::string& name) { return std::string(Cesta) + name; }

std::vector<std::pair<int, int>> Navstevy(uint64_t seed) {
  RandSeed(seed);
  std::vector<std::pair<int, int>> poradi;
  titulek::ProjdiMrizku([&](uint8_t x, uint8_t y) { poradi.emplace_back(x, y); });
  return poradi;
}

TEST(TitulekMrizka, VisitsEveryPositionOnceRowsAdvancingTogether) {
  for (uint64_t seed : {1u, 77u, 123456u}) {
    const auto poradi = Navstevy(seed);
    ASSERT_EQ(poradi.size(), static_cast<size_t>(maxx * maxy));
    std::set<std::pair<int, int>> videne;
    for (size_t i = 0; i < poradi.size(); ++i) {
      const auto [x, y] = poradi[i];
      // Visit i must fall in row i % maxy + 1, so each row gets its next position before any row
      // gets two more.
      EXPECT_EQ(y, static_cast<int>(i % maxy) + 1) << "visit " << i;
      EXPECT_TRUE(x >= 1 && x <= maxx);
      // No repeats, with the size and range checks, means that no position is left out.
      EXPECT_TRUE(videne.insert(poradi[i]).second) << "visited twice: " << x << ", " << y;
    }
  }
  // Without this a walk that ignored the seed would still pass.
  EXPECT_NE(Navstevy(1), Navstevy(2));
}

// The letters are runs of columns with a dot; the words are split by a wider gap.
TEST(TitulekNB, SpellsElevenLettersInTwoWordsWithinTheGrid) {
  std::vector<std::pair<int, int>> pismena;  // first and last column of each letter
  for (int x = 1; x <= maxx; ++x) {
    bool tecka = false;
    for (int y = 1; y <= maxy; ++y) tecka = tecka || titulek::NB(y, x);
    if (!tecka) continue;
    // A dotted column touching the last letter widens it; otherwise a new letter starts. Columns
    // 1, 2, 3 and 5 give the runs (1, 3) and (5, 5).
    if (!pismena.empty() && pismena.back().second == x - 1) {
      pismena.back().second = x;
    } else {
      pismena.emplace_back(x, x);
    }
  }
  ASSERT_EQ(pismena.size(), 11u);  // VORKAN BINGO
  EXPECT_EQ(pismena.front().first, 1);
  EXPECT_LT(pismena.back().second, maxx);
  for (size_t i = 0; i < pismena.size(); ++i) {
    const int sirka = pismena[i].second - pismena[i].first + 1;
    EXPECT_TRUE(sirka >= 1 && sirka <= 4) << "letter " << i;
    if (i == 0) continue;
    const int mezera = pismena[i].first - pismena[i - 1].second - 1;
    // Letters count from 0, so 6 is the first letter of the second word, after the six of VORKAN.
    EXPECT_EQ(mezera, i == 6 ? 3 : 1) << "before letter " << i;
  }
}

TEST(TitulekA2, IsTheDigitTwo) {
  const char* radky[] = {"1111", "1001", "0010", "0100", "1111"};
  for (int y = 1; y <= 5; ++y) {
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(titulek::A2(y, x), radky[y - 1][x - 1] == '1') << x << ", " << y;
  }
}

std::vector<uint8_t> Titulek(uint64_t seed) {
  HeadlessShow show;
  RandSeed(seed);
  titulek::HlavniTitulek();
  // The pixels are copied before show is destroyed, so pictures from separate shows can be
  // compared.
  return {Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH};
}

TEST(HlavniTitulek, FinishedPictureIsTheSameWhateverTheOrder) {
  const std::vector<uint8_t> prvni = Titulek(3);
  EXPECT_TRUE(prvni == Titulek(40));
  EXPECT_TRUE(prvni == Titulek(987654));

  // A ball centre is yellow where the title or the two has a dot, black elsewhere.
  auto stred = [&](int x, int y) { return prvni[(280 + 12 * (y - 1)) * kScreenW + 14 + 12 * (x - 1)]; };
  for (int y = 1; y <= maxy; ++y) {
    for (int x = 1; x <= maxx; ++x) {
      // Position (3, 2) is read at pixel column 38, row 292.
      EXPECT_EQ(stred(x, y), titulek::NB(y, x) ? Yellow : Black) << x << ", " << y;
    }
  }
  for (int y = 1; y <= 5; ++y) {
    for (int x = 1; x <= 4; ++x) {
      // The two is shifted by 26 columns and 7 rows, so its own (1, 1) is read at pixel column
      // 326, row 364.
      EXPECT_EQ(stred(x + 26, y + 7), titulek::A2(y, x) ? Yellow : Black) << "two at " << x << ", " << y;
    }
  }
}

const std::vector<std::string> kPoradi = {"velmark.WAV", "hru.WAV", "autor.WAV", "vorkan.WAV", "dve.wav",
                                          "zabavu.WAV"};

std::vector<std::string> Cues(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back(Cue(n));
  return paths;
}

// Gives the time of the first matching cue. A missing one fails the test but returns 0, so the
// caller runs on.
uint32_t CasCue(HeadlessShow& show, const std::string& name) {
  for (const auto& [ms, path] : show.cue_records()) {
    if (path == Cue(name)) return ms;
  }
  ADD_FAILURE() << "no cue " << name;
  return 0;
}

TEST(Titulky, PlaysItsCuesInOrderAndWaitsForTheNotice) {
  // Keys typed during the sequence are not read anywhere in it.
  HeadlessShow show({.script = "at 500 key a\nat 2500 key space\nat 4000 key ctrl+q\n"});
  Gr().SetWorkSink(nullptr);  // only the waits take time
  Titulky();
  EXPECT_EQ(show.cues(), Cues(kPoradi));
  EXPECT_GE(CasCue(show, "velmark.WAV"), 2000u);
  // These differences are unsigned and would wrap to a huge value if two cues were swapped; the
  // order is checked by the list comparison above.
  EXPECT_GE(CasCue(show, "hru.WAV") - CasCue(show, "velmark.WAV"), 1000u);
  EXPECT_GE(CasCue(show, "vorkan.WAV") - CasCue(show, "autor.WAV"), 800u);
  EXPECT_GE(CasCue(show, "zabavu.WAV") - CasCue(show, "dve.wav"), 2000u);
  const uint32_t zaver = show.now() - CasCue(show, "zabavu.WAV");
  EXPECT_GE(zaver, 5000u);
  EXPECT_LE(zaver, 5100u);
  for (int i = 0; i < kScreenW * kScreenH; i += 97) ASSERT_EQ(Gr().Pixels()[i], 0) << "pixel " << i;
  // A key from the script is still waiting, which shows the sequence did not consume them all.
  EXPECT_TRUE(show.host().KeyPressed());
}

TEST(Titulky, RightClickEndsTheFinalWaitAndLeftClickPausesIt) {
  struct Pripad {
    std::string script;
    uint32_t od, doo;  // the time after the notice's cue when the titles end
  };
  const std::vector<Pripad> pripady = {
      {"on zabavu.WAV +1000 click right\n", 1050, 1200},
      {"on zabavu.WAV +1000 click left\non zabavu.WAV +9000 click right\n", 9050, 9300},
  };
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(p.script);
    HeadlessShow show({.script = p.script});
    Gr().SetWorkSink(nullptr);
    Titulky();
    const uint32_t zaver = show.now() - CasCue(show, "zabavu.WAV");
    EXPECT_GE(zaver, p.od);
    // In the second case the titles outlast the 5 s of an undisturbed final wait, so the left
    // click must have held them until the right click at 9000.
    EXPECT_LE(zaver, p.doo);
  }
}

}  // namespace
}  // namespace tahlos
