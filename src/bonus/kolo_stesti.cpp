// The wheel of fortune: a light runs round the ring of arrows until a key
// press, slows down over a fixed number of steps and stops on a sector.
#include "bonus/kolo_stesti.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "base/nastr.h"
#include "bonus/bonus.h"
#include "base/globals.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/host/random.h"
#include "platform/kernel/round.h"
#include "screen/cekej.h"
#include "screen/dzban.h"
#include "screen/score.h"
#include "screen/zvuky.h"

namespace tahlos {

namespace kolo {

namespace {

constexpr int Kx1 = 280, Ky1 = 180, Kx2 = 560, Ky2 = 470;
constexpr int Sx = 140, Sy = 160;
constexpr int r = 125;
constexpr int r2 = 105;
constexpr int ps = 107;
constexpr int v1 = 8, v2 = 16;
constexpr int s1 = 5, s2 = 2;
constexpr int BKolo = 7;
constexpr int BPruh1 = 6, BPruh2 = 1;
constexpr int Bsipka = 13;
constexpr double Dil = 360.0 / PocDil;

using enum facts::Cena;

constexpr const auto& Castky = facts::kWheelLabels;
constexpr std::array<uint8_t, 9> Hotovost = {0, 45, 0, 15, 0, 60, 0, 30, 0};
// How far inside the inner circle each label is centred, by label index.
constexpr std::array<int, 9> Vzdal = {0, 15, 15, 20, 22, 15, 15, 15, 15};

struct Bod {
  int x, y;
};

// Angle 0 points straight down from the wheel's centre; angles grow to the right.
Bod P(double a, double R) {
  const double rad = a * std::numbers::pi / 180.0;
  // Screen y grows downwards, so adding the cosine puts angle 0 below the centre: P(0, 100) is
  // (140, 260).
  return {Round(std::sin(rad) * R) + Sx,
          Round(std::cos(rad) * R) + Sy};
}

// Sector k lies between spokes k and k + 1: k = 1 gives 33.75 degrees, and k = 16 gives 371.25,
// which sine and cosine treat as 11.25.
double StredSektoru(int k) { return Dil * k + Dil / 2; }


// Draws the arrow as a closed outline from its tip at radius ps and back, so that a flood fill
// stays inside it.
void Sipka(double us) {
  const Bod start = P(us, ps);
  const std::array<Bod, 7> obrys = {P(us + s1, ps + v1), P(us + s2, ps + v1), P(us + s2, ps + v2),
                                    P(us - s2, ps + v2), P(us - s2, ps + v1), P(us - s1, ps + v1),
                                    start};
  MoveTo(start.x, start.y);
  for (const Bod& b : obrys) LineTo(b.x, b.y);
}

void InitCeny() {
  SetTextStyle(SmallFont, HorizDir, 0);
  SetTextJustify(CenterText, CenterText);
  for (int o = 1; o <= 8; ++o) {
    SetColor(o % 2 == 1 ? Yellow : LightCyan);
    for (int sektor : {o, o + 8}) {
      const Bod b = P(StredSektoru(sektor), r2 - Vzdal[o]);
      OutTextXY(b.x, b.y, Castky[o]);
    }
  }
}

// Empties the key buffer, so that an earlier or repeated key press is not taken for a new one.
void ZahodKlavesy() {
  while (KeyPressed()) ReadKey();
}

}  // namespace

uint8_t IndexCeny(int sektor) { return static_cast<uint8_t>(sektor <= 8 ? sektor : sektor - 8); }

// Gives in one step where Roztoc ends: noticed at arrow 10, the light stops 36 arrows further
// down, at 6.
int ZastavovaciSipka(int zaznamenana) {
  // The light runs downwards through the sectors and stops kon + 1 steps on.
  const int dale = (zaznamenana - 1 - (kon + 1)) % PocDil;
  // The remainder may be negative in C++; adding PocDil first brings it into 0..15. For arrow 10,
  // -27 % 16 is -11, which becomes 5 and then arrow 6.
  return (dale + PocDil) % PocDil + 1;
}

// The waits grow from 1 ms at step 1 to 591 ms at step 35, which makes the light slow down
// smoothly.
uint32_t CekaniZpomaleni(int j) {
  return static_cast<uint32_t>(std::lround(std::exp(j * std::log(1.2))));
}

// PocBonus starts at 1, so above 1 means a bonus was hit in this round; Bankrot then costs nothing
// and the wheel turns again.
bool ToceniZnovu(uint8_t Vysledek, int PocBonus) {
  return Vysledek == Bonus || Vysledek == Znovu || (Vysledek == Bankrot && PocBonus > 1);
}

int32_t NovaHotovost(int32_t score, uint8_t Vysledek, int PocBonus) {
  switch (Vysledek) {
    case Penize45:
    case Penize15:
    case Penize60:
    case Penize30:
      // An amount of 15 with PocBonus 2 adds 15 * 2 * 1000 = 30000.
      return SatAdd(score, int64_t{Hotovost[Vysledek]} * PocBonus * 1000);
    case Dvakrat:
      // The factor is 2 with no bonus and 4 after one; a ticket in debt goes deeper into debt.
      return SatMul(score, int64_t{2} * PocBonus);
    case Bankrot:
      return PocBonus > 1 ? score : 0;
    default:
      return score;
  }
}

// The order of the list is the order of playing. A multiplier is announced only when a bonus
// raised it above 1, and a result with no cue gives an empty list.
std::vector<std::string> CueVysledku(uint8_t Vysledek, int PocBonus) {
  std::vector<std::string> cues;
  switch (Vysledek) {
    case Penize45:
    case Penize15:
    case Penize60:
    case Penize30:
      cues.emplace_back(facts::kPlus);
      for (std::string_view tisice : facts::kWheelAmountCues[Vysledek])
        if (!tisice.empty()) cues.emplace_back(tisice);
      cues.emplace_back(facts::kThousand);
      if (PocBonus > 1) {
        cues.emplace_back(facts::kTimes);
        cues.push_back(NaStr(PocBonus) + facts::kWheelNumberSuffix);
      }
      break;
    case Dvakrat:
      cues.push_back(NaStr(2 * PocBonus) + facts::kWheelNumberSuffix);
      cues.emplace_back(facts::kTimesTheMoney);
      break;
    case Bankrot:
      if (PocBonus == 1) cues.emplace_back(facts::kBankruptLaughter);
      break;
    default:
      break;
  }
  return cues;
}

uint8_t VylosujHrace() {
  auto dopln = [] {
    KS = PocetLosu;
    for (int k = 1; k <= KS; ++k) RandomKS[k] = static_cast<uint8_t>(k);
  };
  // A deck left out of range would deal no ticket in play.
  if (KS < 1 || KS > PocetLosu) dopln();
  // Random counts from 0, so the pick is a deck place in 1..KS.
  const int i = Random(KS) + 1;
  const uint8_t hrac = RandomKS[i];
  // Closes the gap so that places 1..KS stay filled: dealing place 2 of 1, 2, 3 leaves 1, 3.
  for (int k = i; k < KS; ++k) RandomKS[k] = RandomKS[k + 1];
  --KS;
  // Refilling as soon as the last ticket is dealt lets each ticket play once before any repeats,
  // as long as PocetLosu stays the same.
  if (KS == 0) dopln();
  return hrac;
}

// The fill stops at colour Bsipka, so the outlines must be drawn first and the wheel's window must
// be the drawing area. The default radius 115 is ps + v1, where the arrow's head meets its shaft,
// inside the outline.
void RozsvitSipku(uint8_t color, int kt, double pol) {
  SetFillStyle(SolidFill, color);
  const Bod b = P(StredSektoru(kt), pol);
  FloodFill(b.x, b.y, Bsipka);
}

void KresliKolo() {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(Black);
  Rectangle(Kx1 - 2, Ky1 - 2, Kx2 + 2, Ky2 + 2);
  SetColor(Cyan);
  Rectangle(Kx1, Ky1, Kx2, Ky2);
  // From here on coordinates count from the window's corner, as Sx and Sy do.
  SetViewPort(Kx1, Ky1, Kx2, Ky2, true);
  ClearViewPort();

  SetColor(BKolo);
  SetLineStyle(SolidLn, 0, NormWidth);
  Circle(Sx, Sy, r);
  Circle(Sx, Sy, r2);
  for (int i = 0; i < PocDil; ++i) {
    const Bod b = P(Dil * i, r);
    Line(Sx, Sy, b.x, b.y);
  }
  for (int k = 1; k <= PocDil; ++k) {
    SetFillStyle(CloseDotFill, k % 2 == 1 ? BPruh1 : BPruh2);
    // The seed lies one degree past the spoke and inside the inner circle; lines of colour BKolo
    // enclose the sector on all sides.
    const Bod b = P(Dil * k + 1, 100);
    FloodFill(b.x, b.y, BKolo);
    SetColor(Bsipka);
    Sipka(StredSektoru(k));
  }
  // The labels come after the fills, which would otherwise paint over them.
  InitCeny();
}

Zastaveni Roztoc() {
  constexpr std::array<uint8_t, 5> Svetla = {0, 8, 12, 4, 14};
  constexpr int PocSvet = 4;

  ZahodKlavesy();
  int j = 0;
  bool zpomal = false;
  int i = PocDil;
  // The light runs from 16 down to 1 and round again. Each pass lights one arrow, waits and puts
  // it out.
  for (;; i = i == 1 ? PocDil : i - 1) {
    RozsvitSipku(Yellow, i);
    if (zpomal) {
      ++j;
      // Leaves on step kon + 1 before the arrow is put out, so i is still the lit one.
      if (j > kon) break;
      Delay(CekaniZpomaleni(j));
    }
    Delay(facts::kWheelStepMs);
    // Only the first key press matters: later ones are discarded and neither restart nor shorten
    // the slowing.
    if (KeyPressed()) {
      ZahodKlavesy();
      zpomal = true;
    }
    RozsvitSipku(Black, i);
  }
  // Twenty blinks go five times through the four colours and end on 14, so the arrow stays lit.
  for (j = 1; j <= 20; ++j) {
    RozsvitSipku(Svetla[(j - 1) % PocSvet + 1], i);
    Delay(facts::kWheelBlinkMs);
  }
  return {i, IndexCeny(i)};
}

// Takes the spin as a function, so the rules of the round do not depend on keys or timing. A bonus
// followed by Bankrot keeps PocBonus at 2 and spins again.
Toceni TocDokudNeskonci(const std::function<Zastaveni()>& roztoc) {
  Toceni t{{0, Penize45}, 1};
  for (bool prvni = true;; prvni = false) {
    if (!prvni) {
      if (t.posledni.vysledek == Bankrot) HrajSoubor(facts::kNeverMind);
      Delay(200);
      HrajSoubor(facts::kSpinsOn);
      // The previous spin left its arrow lit; it must go dark before the light runs again.
      RozsvitSipku(Black, t.posledni.sipka);
    }
    t.posledni = roztoc();
    VysledekKola = t.posledni.vysledek;
    if (t.posledni.vysledek == Bonus) {
      // Counted before the test below, which depends on PocBonus.
      ++t.PocBonus;
      HrajSoubor(facts::kBonus);
    }
    if (!ToceniZnovu(t.posledni.vysledek, t.PocBonus)) return t;
  }
}

void Vyplat(uint8_t hrac, uint8_t Vysledek, int PocBonus) {
  // SmazScore must run while Score still holds the old amount, and ZvysScore once it holds the new
  // one.
  SmazScore(hrac);
  Score[hrac] = NovaHotovost(Score[hrac], Vysledek, PocBonus);
  for (const std::string& c : CueVysledku(Vysledek, PocBonus)) HrajSoubor(c);
  ZvysScore(hrac);
  if (Vysledek != Bankrot) Potlesk();
}

}  // namespace kolo

namespace {
// Four pixels wider than the wheel's window on each side, so that the thick frame around it is
// saved and restored too.
constexpr int PodX1 = 276, PodY1 = 176, PodX2 = 564, PodY2 = 474;  // the wheel's window and its frame
}  // namespace

void KoloStesti() {
  Obraz pod = ZatocKolem();
  CekejNeboZrychli(true, facts::kRoundWaitMs);
  ZavriKolo(pod);
}

Obraz ZatocKolem() {
  Probiha = Faze::KoloStesti;
  Obraz p;
  // Must come before any drawing, since this picture is what ZavriKolo puts back.
  SaveView(PodX1, PodY1, PodX2, PodY2, p);
  kolo::KresliKolo();

  HrajSoubor(facts::kWheelChime);
  Randomize();
  const uint8_t hrac = kolo::VylosujHrace();
  HracKola = hrac;
  SetColor(White);
  SetTextStyle(LCOMFont, HorizDir, 1);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(140, 15, "Soutezi los cislo " + NaStr(hrac));
  HrajSoubor(facts::kPlays);
  HrajSoubor(NaStr(hrac) + facts::kNumberSuffix);

  const kolo::Toceni t = kolo::TocDokudNeskonci(kolo::Roztoc);

  // Back to whole-screen coordinates, for the payment here and for ZavriKolo later.
  SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
  kolo::Vyplat(hrac, t.posledni.vysledek, t.PocBonus);
  return p;
}

void ZavriKolo(Obraz& pod) { RestView(PodX1, PodY1, pod); }

}  // namespace tahlos
