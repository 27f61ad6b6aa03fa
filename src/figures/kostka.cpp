/*
 * Pays each ticket whose inner block shows a dice face, once per face, and stages the
 * announcement. VyplatKostku finds and pays the winners; the HodKostkou it returns goes to
 * UklidKostku after the wait, so both walk the same tickets in the same order. KostkaHozeno and
 * FaceWonInDraw keep each payment, and HodVTahu rebuilds a draw's award from the latter.
 */
#include "figures/kostka.h"

#include <string>

#include "base/nastr.h"
#include "base/globals.h"
#include "facts/show_facts.h"
#include "figures/detektory.h"
#include "screen/svetla.h"
#include "figures/vzory.h"
#include "platform/kernel/graph.h"
#include "screen/cekej.h"
#include "screen/score.h"
#include "screen/zvuky.h"

namespace tahlos {

void ZjistiKostku() {
  const HodKostkou hod = VyplatKostku();
  if (hod.M.none()) return;
  CekejNeboZrychli(true, facts::kRoundWaitMs);
  UklidKostku(hod);
}

HodKostkou VyplatKostku() {
  HodKostkou hod;
  auto& [M, Cifra] = hod;
  for (int t = 1; t <= PocetLosu; ++t) {
    const uint8_t stena = StenaKostky(Losy[t]);
    // A face may still show in later draws; KostkaHozeno stops it being paid again.
    if (stena != 0 && !KostkaHozeno[t].test(stena)) {
      M.set(t);
      Cifra[t] = stena;
    }
  }
  if (M.none()) return hod;

  HrajSoubor(facts::kAttention);
  KostkaComponent(4, BActive);
  HrajSoubor(facts::kDice);
  uint8_t poradi = 0;
  for (int t = 1; t <= PocetLosu; ++t) {
    if (!M.test(t)) continue;
    const auto los = static_cast<uint8_t>(t);
    ++poradi;
    VyhravaLos(poradi, los, 0, 2);
    LosCislo(los);
    SmazScore(los);
    Score[t] = SatAdd(Score[t], int64_t{Cifra[t]} * CenaBodu);
    ZvysScore(los);
    SvetloKostka(Cifra[t], Yellow);
    HrajSoubor(facts::kThrown);
    HrajSoubor(NaStr(Cifra[t]) + facts::kNumberSuffix);
    KostkaHozeno[t].set(Cifra[t]);
    FaceWonInDraw[t][Cifra[t]] = DrawsOn(BoardBalls);
    Potlesk();
  }
  return hod;
}

void UklidKostku(const HodKostkou& hod) {
  uint8_t poradi = 0;
  for (int t = 1; t <= PocetLosu; ++t) {
    if (!hod.M.test(t)) continue;
    // Counted over winners only, as in VyplatKostku, so each number is erased from its own cell.
    ++poradi;
    SvetloKostka(hod.Cifra[t], Green);
    SmazVyhravaKostka(poradi, static_cast<uint8_t>(t));
  }
  KostkaComponent(4, BDeActive);
}

HodKostkou HodVTahu(uint16_t tah) {
  HodKostkou hod;
  // 0 stands for a face not yet paid, so draw 0 would match all of those.
  if (tah == 0) return hod;
  for (int t = 1; t <= PocetLosu; ++t)
    for (uint8_t stena = 1; stena <= 6; ++stena)
      if (FaceWonInDraw[t][stena] == tah) {
        hod.M.set(t);
        hod.Cifra[t] = stena;
      }
  return hod;
}

void SmazVyhravaKostka(uint8_t poradi, uint8_t ktery) {
  if (poradi > PocetBunekPasu) return;  // never written
  StripsWritten.push_back({0, 2, poradi, ktery, true});
  SetTextStyle(SmallFont, HorizDir, 0);
  SetTextJustify(CenterText, CenterText);
  SetColor(Black);
  // Cells are 10 pixels apart: poradi 3 is drawn at x = 578 + 20 = 598.
  OutTextXY(578 + (poradi - 1) * 10, 151, NaStr(ktery));
}

}  // namespace tahlos
