// Whole games with the automatic operator, checked through the cue log
// against a replay of the drawn balls on the tickets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bonus/absolutni_vitez.h"
#include "base/globals.h"
#include "draw/hlavni_prubeh.h"
#include "figures/vzory.h"
#include "losy.h"
#include "platform/kernel/graph.h"
#include "screen/dzban.h"
#include "screen/komponenty.h"
#include "screen/score.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using test::Cue;

std::string Jmeno(const std::string& cesta) {
  return cesta.rfind(Cesta, 0) == 0 ? cesta.substr(Cesta.size()) : cesta;
}

// "12.WAV" -> 12
std::optional<int> CisloCue(const std::string& jmeno) {
  if (jmeno.size() < 5 || jmeno.substr(jmeno.size() - 4) != ".WAV") return std::nullopt;
  const std::string cislo = jmeno.substr(0, jmeno.size() - 4);
  if (cislo.empty() || cislo.size() > 3 || !std::all_of(cislo.begin(), cislo.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (cislo[0] == '0') return std::nullopt;
  return std::stoi(cislo);
}

struct Tah {
  int pismeno = 0;
  int cislo = 0;
  std::vector<std::string> udalosti;  // figure and waiting-count cues of this draw
};

struct Zaznam {
  int kppt = 0;
  size_t kppt_index = 0;
  size_t prvni_tah = 0;  // index of the first letter cue
  std::vector<Tah> tahy;
  std::vector<std::string> po_tazich;  // cues after Absolut.wav, it excluded
  int absolut = 0;
  std::string chyba;
};

bool Udalost(const std::string& jmeno) {
  static const std::set<std::string> u = {"1LINIE.WAV", "4ROHY.WAV", "2LINIE.WAV", "SLOUPEC.WAV",
                                          "CEN_KRIZ.WAV", "DIA_KRIZ.WAV", "BINGO.WAV", "MOZAIKA.WAV",
                                          "KOSTKA.WAV", "cekajici.wav"};
  return u.count(jmeno) != 0;
}

// Splits the cue log into the draws, reading each draw's letter and number.
Zaznam Rozeber(const std::vector<std::string>& cues) {
  static const std::string pismena = " BINGO";
  Zaznam z;
  bool po_absolut = false;
  for (size_t i = 0; i < cues.size(); ++i) {
    const std::string j = Jmeno(cues[i]);
    if (po_absolut) {
      z.po_tazich.push_back(j);
      continue;
    }
    if (j == "kppt.wav") {
      ++z.kppt;
      z.kppt_index = i;
      continue;
    }
    if (j == "Absolut.wav") {
      ++z.absolut;
      po_absolut = true;
      continue;
    }
    if (j.size() == 5 && j.substr(1) == ".WAV" && pismena.find(j[0]) != std::string::npos && j[0] != ' ') {
      if (z.tahy.empty()) z.prvni_tah = i;
      Tah t;
      t.pismeno = static_cast<int>(pismena.find(j[0]));
      const auto prvni = i + 1 < cues.size() ? CisloCue(Jmeno(cues[i + 1])) : std::nullopt;
      if (!prvni) {
        z.chyba = "no number after letter at cue " + std::to_string(i);
        return z;
      }
      ++i;
      t.cislo = *prvni;
      if (t.pismeno > 1) {
        const auto jednotky = i + 1 < cues.size() ? CisloCue(Jmeno(cues[i + 1])) : std::nullopt;
        if (*prvni % 10 != 0 || *prvni < 20) {
          z.chyba = "bad tens cue at " + std::to_string(i);
          return z;
        }
        if (jednotky && *jednotky <= 9) {
          t.cislo += *jednotky;
          ++i;
        }
      }
      z.tahy.push_back(t);
      continue;
    }
    if (Udalost(j)) {
      if (z.tahy.empty()) {
        z.chyba = j + " before the first draw";
        return z;
      }
      z.tahy.back().udalosti.push_back(j);
    }
  }
  return z;
}

// What the game should have announced, draw by draw, from the balls alone.
std::vector<std::vector<std::string>> Prehraj(std::array<TLos, PocetLosuMax + 1> losy, int pocet,
                                              const std::vector<Tah>& tahy) {
  struct Figura {
    const char* cue;
    bool (*vzor)(const TLos&);
    int od;  // the first draw it is sought in
    bool won = false;
  };
  Figura bingo{"BINGO.WAV", VzorBingo, 26};
  Figura rohy{"4ROHY.WAV", VzorRohy, 5};
  Figura dia{"DIA_KRIZ.WAV", VzorDiaKriz, 1};
  Figura linie1{"1LINIE.WAV", VzorLinie1, 6}, linie2{"2LINIE.WAV", VzorLinie2, 11};
  Figura cen{"CEN_KRIZ.WAV", VzorCenKriz, 10}, sloupec{"SLOUPEC.WAV", VzorSloupec, 6};
  Figura mozaika{"MOZAIKA.WAV", VzorMozaika, 17};
  std::array<std::set<int>, PocetLosuMax + 1> hozeno;
  int cek_old = 0;
  std::vector<std::vector<std::string>> vysledek;
  auto ktery = [&](const Figura& f) {
    for (int t = 1; t <= pocet; ++t) {
      if (f.vzor(losy[t])) return true;
    }
    return false;
  };
  auto zkus = [&](Figura& f, int poc, std::vector<std::string>& v) {
    if (!f.won && poc >= f.od && ktery(f)) {
      f.won = true;
      v.push_back(f.cue);
    }
  };
  for (size_t d = 0; d < tahy.size(); ++d) {
    const int poc = static_cast<int>(d) + 1;
    const Tah& tah = tahy[d];
    for (int t = 1; t <= pocet; ++t) {
      for (int r = 1; r <= 5; ++r) {
        if (losy[t][tah.pismeno][r] == tah.cislo) losy[t][tah.pismeno][r] += Pricti;
      }
    }
    std::vector<std::string> v;
    if (!bingo.won && poc >= bingo.od) {
      zkus(bingo, poc, v);
      int cek = 0;
      for (int t = 1; t <= pocet; ++t) cek += ZaplnenaPole(losy[t]) == 24;
      if (cek != cek_old && !bingo.won) v.push_back("cekajici.wav");
      cek_old = cek;
    }
    bool kostka = false;
    for (int t = 1; t <= pocet; ++t) {
      const int f = StenaKostky(losy[t]);
      if (f != 0 && hozeno[t].insert(f).second) kostka = true;
    }
    if (kostka) v.push_back("KOSTKA.WAV");
    if (tah.pismeno == 1 || tah.pismeno == 5) zkus(rohy, poc, v);
    zkus(linie1, poc, v);
    zkus(linie2, poc, v);
    zkus(cen, poc, v);
    if (rohy.won) zkus(dia, poc, v);
    zkus(sloupec, poc, v);
    zkus(mozaika, poc, v);
    vysledek.push_back(v);
  }
  return vysledek;
}

struct Hra {
  std::vector<std::string> cues;
  std::array<TLos, PocetLosuMax + 1> losy{};
  int pocet = 0;
  std::vector<int> vitezove;  // the tickets with the most money at the end
  int koule_nahore = 0;        // pixels of the risen ball left at the top of the tube
};

// Ink of the ball's yellow where a risen ball waits at the top of the tube.
int KouleNahore() {
  int n = 0;
  for (int y = 222; y <= 280; ++y) {
    for (int x = 71; x <= 129; ++x) n += Gr().At(x, y) == Yellow;
  }
  return n;
}

Hra Odehraj(uint64_t seed, int pocet, const std::array<TLos, PocetLosuMax + 1>& losy) {
  HeadlessShow show({.seed = seed, .auto_operator = true});
  PocetLosu = static_cast<int16_t>(pocet);
  Losy = losy;
  // The main screen, as the entry builds it before the game.
  ZmenBarvu(2, 23);
  ZmenBarvu(13, 8);
  KresliDzban(100, 330);
  KresliKomponenty();
  InitScore();
  HlavniPrubeh();
  Hra hra{show.cues(), losy, pocet, {}, KouleNahore()};
  const TMnozina M = AbsolutniVitezove();
  for (int t = 1; t <= pocet; ++t) {
    if (M.test(t)) hra.vitezove.push_back(t);
  }
  return hra;
}

std::array<TLos, PocetLosuMax + 1> NahodneLosy(uint64_t seed, int pocet) {
  std::mt19937 gen(static_cast<uint32_t>(seed));
  std::array<TLos, PocetLosuMax + 1> losy{};
  for (int t = 1; t <= pocet; ++t) losy[t] = test::NahodnyLos(gen);
  return losy;
}

class CelaHra : public ::testing::TestWithParam<int> {};

TEST_P(CelaHra, CueLogFollowsTheDrawsAndTheFigureSchedule) {
  const uint64_t seed = 1000003u * static_cast<uint64_t>(GetParam());
  const int pocet = GetParam() % 4 == 0 ? 1 : 1 + (GetParam() * 7) % 20;  // 1 to 20 tickets
  const Hra hra = Odehraj(seed, pocet, NahodneLosy(seed, pocet));
  const Zaznam z = Rozeber(hra.cues);
  ASSERT_EQ(z.chyba, "");

  EXPECT_EQ(z.kppt, 1);
  ASSERT_FALSE(z.tahy.empty());
  EXPECT_LT(z.kppt_index, z.prvni_tah);
  ASSERT_LE(z.tahy.size(), 100u);
  std::set<int> cisla;
  for (const Tah& t : z.tahy) {
    EXPECT_EQ((t.cislo - 1) / 20 + 1, t.pismeno) << t.cislo;
    EXPECT_TRUE(cisla.insert(t.cislo).second) << "drawn twice: " << t.cislo;
  }

  // Each draw announces exactly what a replay of its ball on the tickets predicts.
  const auto ocekavane = Prehraj(hra.losy, hra.pocet, z.tahy);
  for (size_t d = 0; d < z.tahy.size(); ++d) {
    EXPECT_EQ(z.tahy[d].udalosti, ocekavane[d]) << "draw " << d + 1;
  }
  // The game ends in the draw of the full card, and only then.
  for (size_t d = 0; d + 1 < z.tahy.size(); ++d) {
    EXPECT_EQ(std::count(ocekavane[d].begin(), ocekavane[d].end(), "BINGO.WAV"), 0) << d + 1;
  }
  ASSERT_EQ(std::count(z.tahy.back().udalosti.begin(), z.tahy.back().udalosti.end(), "BINGO.WAV"), 1);

  // Then the absolute winner, with nothing of the game after it.
  ASSERT_EQ(z.absolut, 1);
  std::vector<std::string> vitezove;
  for (int t : hra.vitezove) {
    vitezove.insert(vitezove.end(), {"LOSCISLO.WAV", std::to_string(t) + ".WAV", "potlesk.wav"});
  }
  EXPECT_EQ(z.po_tazich, vitezove);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CelaHra, ::testing::Range(1, 18));

TEST(CelaHra, OneTicketIsFullByTheHundredthDraw) {
  std::array<TLos, PocetLosuMax + 1> losy{};
  // The ticket's numbers are the last of every letter, the latest a drum can give them.
  for (int c = 1; c <= 5; ++c) {
    for (int r = 1; r <= 5; ++r) losy[1][c][r] = static_cast<uint8_t>(c * 20 - r + 1);
  }
  const Zaznam z = Rozeber(Odehraj(99, 1, losy).cues);
  ASSERT_EQ(z.chyba, "");
  ASSERT_LE(z.tahy.size(), 100u);
  ASSERT_FALSE(z.tahy.empty());
  const auto& posledni = z.tahy.back().udalosti;
  EXPECT_EQ(std::count(posledni.begin(), posledni.end(), "BINGO.WAV"), 1);
  EXPECT_EQ(z.absolut, 1);
}

TEST(CelaHra, TheLastDrawPlaysItsBonusRoundBeforeTheWinnerAndKeepsItsBall) {
  // One ticket short of a single cell: the game ends when that number comes
  // (from draw 26 on). Seeds are tried until a game ends on a bonus draw.
  std::array<TLos, PocetLosuMax + 1> losy = NahodneLosy(3, 1);
  for (int c = 1; c <= 5; ++c) {
    for (int r = 1; r <= 5; ++r) losy[1][c][r] = static_cast<uint8_t>(losy[1][c][r] + Pricti);
  }
  losy[1][2][4] = static_cast<uint8_t>(losy[1][2][4] - Pricti);
  bool nalezeno = false;
  for (uint64_t seed = 1; seed <= 40 && !nalezeno; ++seed) {
    const Hra hra = Odehraj(seed, 1, losy);
    const Zaznam z = Rozeber(hra.cues);
    ASSERT_EQ(z.chyba, "");
    ASSERT_EQ(z.absolut, 1);
    EXPECT_GT(hra.koule_nahore, 100) << "seed " << seed;  // the last ball is never cleared
    const size_t posledni = z.tahy.size();
    if (posledni % 5 != 0) continue;
    nalezeno = true;
    const auto bingo = std::find(hra.cues.begin(), hra.cues.end(), Cue("BINGO.WAV"));
    const auto absolut = std::find(hra.cues.begin(), hra.cues.end(), Cue("Absolut.wav"));
    const auto kolo = std::find(bingo, absolut, Cue(posledni % 20 == 0 ? "cililink.WAV" : "kolostes.WAV"));
    EXPECT_TRUE(kolo != absolut) << "no bonus round in the last draw " << posledni << ", seed " << seed;
  }
  EXPECT_TRUE(nalezeno) << "no game ended on a bonus draw";
}

TEST(CelaHra, AnEmptyDrumEndsTheGameWithoutAFullCard) {
  // Column B holds numbers of I: no ticket can ever be full.
  std::array<TLos, PocetLosuMax + 1> losy = NahodneLosy(5, 2);
  for (int t = 1; t <= 2; ++t) {
    for (int r = 1; r <= 5; ++r) losy[t][1][r] = static_cast<uint8_t>(20 + r);
  }
  const Zaznam z = Rozeber(Odehraj(5, 2, losy).cues);
  ASSERT_EQ(z.chyba, "");
  EXPECT_EQ(z.tahy.size(), 100u);
  EXPECT_EQ(z.absolut, 0);
  for (const Tah& t : z.tahy) {
    EXPECT_EQ(std::count(t.udalosti.begin(), t.udalosti.end(), "BINGO.WAV"), 0);
  }
}

}  // namespace
}  // namespace tahlos
