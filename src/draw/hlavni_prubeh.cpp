/*
 * Runs a game as a loop of draws. PripravHru fills the drum, then Tahni takes one ball at a time:
 * it marks the ball on the tickets, shows and announces it, checks the figures, plays the round
 * that falls on this draw and waits. StavPrubehu and the ball's picture pass from step to step,
 * while the drum, the tickets and the won figures are globals. The observer is told before each
 * stop, and PokracujPoTahu can enter the same course again at such a stop.
 */
#include "draw/hlavni_prubeh.h"

#include <string>

#include "base/cue.h"
#include "base/nastr.h"
#include "bonus/bonus.h"
#include "base/globals.h"
#include "draw/tah.h"
#include "figures/detektory.h"
#include "facts/show_facts.h"
#include "figures/kostka.h"
#include "platform/host/random.h"
#include "screen/cekej.h"
#include "screen/deska.h"
#include "screen/svetla.h"
#include "screen/dzban.h"

namespace tahlos {

// Letter L gets the numbers (L - 1) * MaxCislo + 1 to L * MaxCislo, and MaxRand[L] counts those
// still in the drum. Marks in Losy are not removed here, so the tickets must be newly loaded;
// Score must already hold the opening credits, because StartingCredit copies it.
void PripravHru() {
  for (int L = 1; L <= 5; ++L) {
    MaxRand[L] = MaxCislo;
    for (int i = 1; i <= MaxCislo; ++i) Pole[L][i] = static_cast<uint8_t>((L - 1) * MaxCislo + i);
  }
  for (int t = 1; t <= PocetLosu; ++t) KostkaHozeno[t].reset();
  Randomize();
  RohyByly = Bingo = Linie1 = Linie2 = false;
  Dia_Kriz = Cen_Kriz = Sloupec = Mozaika = false;
  KS = PocetLosu;
  for (int t = 1; t <= PocetLosu; ++t) RandomKS[t] = static_cast<uint8_t>(t);
  StartingCredit = Score;
}

// Five steps visit each letter once: from 4 the order is 4, 5, 1, 2, 3.
uint8_t NeprazdnePismeno(uint8_t Pismeno) {
  for (int krok = 0; krok < 5; ++krok) {
    if (MaxRand[Pismeno] != 0) return Pismeno;
    Pismeno = Pismeno == 5 ? 1 : Pismeno + 1;
  }
  return 0;
}

bool VylosujKouli(uint8_t& Pismeno, uint8_t& Cislo) {
  const auto nahodne = static_cast<uint8_t>(Random(5) + 1);
  Pismeno = NeprazdnePismeno(nahodne);
  if (Pismeno == 0) return false;
  auto& pool = Pole[Pismeno];
  const int Vyber = Random(MaxRand[Pismeno]) + 1;
  Cislo = pool[Vyber];
  // Closes the gap so that the balls left stay in places 1..MaxRand: taking place 2 of 1, 2, 3, 4
  // leaves 1, 3, 4, 4, and the lower count then cuts off the last 4.
  for (int i = Vyber; i < MaxRand[Pismeno]; ++i) pool[i] = pool[i + 1];
  --MaxRand[Pismeno];
  return true;
}

void OznacCislo(uint8_t Pismeno, uint8_t Cislo) {
  for (int t = 1; t <= PocetLosu; ++t) {
    for (int r = 1; r <= 5; ++r) {
      // A marked number is stored as itself plus Pricti, so the figure checks can tell it from an
      // open one.
      if (Losy[t][Pismeno][r] == Cislo) Losy[t][Pismeno][r] = static_cast<uint8_t>(Cislo + Pricti);
    }
  }
}

void OhlasKouli(uint8_t Pismeno, uint8_t Cislo) {
  HrajSoubor(std::string(1, Pis[Pismeno]) + facts::kNumberSuffix);
  // Numbers up to 20 have a cue of their own; 47 is said as 40 and 7, and 30 as 30 alone.
  if (Cislo <= 20) {
    HrajSoubor(NaStr(Cislo) + facts::kNumberSuffix);
    return;
  }
  HrajSoubor(NaStr(Cislo / 10 * 10) + facts::kNumberSuffix);  // the tens
  if (Cislo % 10 != 0) HrajSoubor(NaStr(Cislo % 10) + facts::kNumberSuffix);
}

namespace {

PozorovatelTahu& Pozorovatel() {
  static PozorovatelTahu pozorovatel = nullptr;
  return pozorovatel;
}

void Zastaveni(const StavPrubehu& p, Zastavka z) {
  if (Pozorovatel() != nullptr) Pozorovatel()(p, z);
}

// The stop that ends a round inside the draw.
void StopKola(const StavPrubehu& p, Zastavka z) {
  Zastaveni(p, z);
  CekejNeboZrychli(true, facts::kRoundWaitMs);
}

// The full card and the count of tickets waiting for it.
void ZjistiCekajici(uint16_t Poc, uint8_t& CekBinOld) {
  if (Poc > 25 && !Bingo) {
    ZjistiBingo();
    const uint8_t CekBinNew = PocetCekajicichNaBingo();
    // The old count is kept so that the cue sounds only when the count changes, not on each draw.
    if (CekBinNew != CekBinOld) {
      if (Bingo) {
        Cekajici(0);
      } else {
        Cekajici(CekBinNew);
        HrajSoubor(facts::kWaitingForBingo);
      }
      CekBinOld = CekBinNew;
    }
  }
}

}  // namespace

void ZjistiFigury(StavPrubehu& p) {
  ZjistiCekajici(p.Poc, p.CekBinOld);
  const HodKostkou hod = VyplatKostku();
  if (hod.M.any()) {
    StopKola(p, Zastavka::PoKostce);
    UklidKostku(hod);
  }
  FiguryPoKostce(p.Poc, p.Pismeno);
}

// Kept apart from ZjistiFigury so that a game resumed at the dice stop can go on from here. The
// diagonal cross is tested after the corners, so corners won in this draw already open the way for
// it.
void FiguryPoKostce(uint16_t Poc, uint8_t Pismeno) {
  if (!RohyByly && Poc > 4 && (Pismeno == 1 || Pismeno == 5)) ZjistiRohy();
  if (!Linie1 && Poc > 5) ZjistiLinie1();
  if (!Linie2 && Poc > 10) ZjistiLinie2();
  if (Poc > 9 && !Cen_Kriz) ZjistiCen_Kriz();
  if (RohyByly && !Dia_Kriz) ZjistiDia_Kriz();
  if (!Sloupec && Poc > 5) ZjistiSloupec();
  if (!Mozaika && Poc > 16) ZjistiMozaiku();
}

Faze RoundOfDraw(uint16_t Poc) {
  // Multiples of 20 are also multiples of 5, so they must be tested first: draw 20 brings the
  // bells, 25 the wheel, 7 nothing.
  if (Poc % 20 == 0) return Faze::Zvonkohra;
  if (Poc % 5 == 0) return Faze::KoloStesti;
  return Faze::Tah;
}

void BonusovaKola(const StavPrubehu& p) {
  switch (RoundOfDraw(p.Poc)) {
    case Faze::Zvonkohra: Zvonkohra(p.Cislo, static_cast<uint8_t>(p.Poc / 20 + 1)); break;
    case Faze::KoloStesti: {
      Obraz pod = ZatocKolem();
      StopKola(p, Zastavka::PoKole);
      ZavriKolo(pod);
      break;
    }
    default: break;
  }
}

void PockejPoTahu() {
  if (Cekani) {
    Cekani = false;
    CekejNeboZrychli(true, DelayTime);
  }
  CekejNeboZrychli(false, DelayTime);
}

namespace {

// The draw's end, from its round on: the absolute winner once the card is
// full, the draw's pause; false once the game has ended.
bool DokonciTah(StavPrubehu& p, Obraz& Koule1) {
  if (Bingo) {
    AbsolutniVitez();
    Zastaveni(p, Zastavka::PoTahu);
    CekejNeboZrychli(true, DelayTime);
    return false;
  }
  // The observer hears of the stop before the wait, so what it reads is the finished draw.
  Zastaveni(p, Zastavka::PoTahu);
  PockejPoTahu();
  SmazVen(Koule1);
  return true;
}

}  // namespace

void PozorujTahy(PozorovatelTahu pozorovatel) { Pozorovatel() = pozorovatel; }

void BallOnNeck(const StavPrubehu& p, Obraz& Koule1) {
  KresliKouli(100, 430, 2, 25, p.Cislo, Pis[p.Pismeno]);
  VyjedVen(Koule1);
}

bool Tahni(StavPrubehu& p, Obraz& Koule1) {
  // An invalid ticket set can outlast the drum; the game then simply ends.
  if (NeprazdnePismeno(1) == 0) return false;
  Probiha = Faze::Tah;
  ++p.Poc;
  KresliCisloTahu(static_cast<uint8_t>(p.Poc));
  // The result can be ignored, since the check at the top has shown that a ball is left. Marking
  // must follow at once, because the figure checks read the marks.
  VylosujKouli(p.Pismeno, p.Cislo);
  OznacCislo(p.Pismeno, p.Cislo);

  BallOnNeck(p, Koule1);
  // Draw 10 goes to group 1, place 10; draw 11 to group 2, place 1.
  PridejDoDesitky((p.Poc - 1) / 10 + 1, (p.Poc - 1) % 10 + 1, p.Cislo, Pis[p.Pismeno]);
  OhlasKouli(p.Pismeno, p.Cislo);

  ZjistiFigury(p);
  BonusovaKola(p);
  return DokonciTah(p, Koule1);
}

void HlavniPrubeh() {
  PripravHru();
  CekejNeboZrychli(true, facts::kOpeningWaitMs);
  HrajSoubor(facts::kShowJingle);
  StavPrubehu p;
  Obraz Koule1;
  while (Tahni(p, Koule1)) {
  }
}

namespace {

// The draw's pause begins anew; false when it was the game's last.
bool ZnovuPauza(Obraz& Koule1) {
  if (Bingo) {
    CekejNeboZrychli(true, DelayTime);
    return false;
  }
  Cekani = false;
  CekejNeboZrychli(true, DelayTime);
  CekejNeboZrychli(false, DelayTime);
  SmazVen(Koule1);
  return true;
}

// The stop that ends a round begins anew, then the rest of the draw.
bool ZnovuStopKola(StavPrubehu& p, Obraz& Koule1, Zastavka z) {
  CekejNeboZrychli(true, facts::kRoundWaitMs);
  if (z == Zastavka::PoKostce) {
    // The throw was a local of ZjistiFigury, so it is fetched again by the draw's number. After a
    // wheel stop no figures or rounds remain, and this part is skipped.
    UklidKostku(HodVTahu(p.Poc));
    FiguryPoKostce(p.Poc, p.Pismeno);
    BonusovaKola(p);
  }
  return DokonciTah(p, Koule1);
}

}  // namespace

// PripravHru is not called here, as it would refill the drum and forget the figures already won.
void PokracujPoTahu(StavPrubehu p, Obraz Koule1, Zastavka z) {
  const bool dale = z == Zastavka::PoTahu ? ZnovuPauza(Koule1) : ZnovuStopKola(p, Koule1, z);
  if (!dale) return;
  while (Tahni(p, Koule1)) {
  }
}

}  // namespace tahlos
