#include "figures/detektory.h"

#include <string>

#include "base/nastr.h"
#include "base/globals.h"
#include "facts/show_facts.h"
#include "screen/svetla.h"
#include "figures/vzory.h"
#include "platform/kernel/graph.h"
#include "screen/score.h"
#include "screen/zvuky.h"

namespace tahlos {

namespace {

// One once-per-game figure: what it pays, where it lights up, what it says.
struct Figura {
  bool (*vzor)(const TLos&);
  int penize;       // index into Money
  uint8_t ktery;    // box row 1..4
  uint8_t cast;     // box column 1..2
  void (*ikona)(uint8_t);
  const char* zvuk;
  bool* vyhrano;
};

// Pays the figure to every ticket that shows it, in ascending ticket order.
void Ocen(const Figura& f) {
  TMnozina vitezove;
  for (int t = 1; t <= PocetLosu; ++t) {
    if (f.vzor(Losy[t])) vitezove.set(t);
  }
  if (vitezove.none()) return;

  HrajSoubor(facts::kAttention);
  FrameComponent(f.ktery, f.cast, 4, BActive);
  f.ikona(14);
  OcenovanaFigura = static_cast<uint8_t>(f.penize);
  HrajSoubor(f.zvuk);
  uint8_t poradi = 0;
  for (int t = 1; t <= PocetLosu; ++t) {
    if (!vitezove.test(t)) continue;
    ++poradi;
    const auto los = static_cast<uint8_t>(t);
    VyhravaLos(poradi, los, f.ktery, f.cast);
    LosCislo(los);
    SmazScore(los);
    const int32_t pred = Score[t];
    Score[t] = SatAdd(Score[t], Money[f.penize]);
    FigurePaid[f.penize][t] = Score[t] - pred;
    ZvysScore(los);
    Potlesk();
  }
  *f.vyhrano = true;
  FigureWonInDraw[f.penize] = DrawsOn(BoardBalls);
  Cekani = true;
}

}  // namespace

void VyhravaLos(uint8_t poradi, uint8_t ktery, uint8_t az3, uint8_t az2) {
  // Past the strip's last cell a number would be written over the box's
  // frame and the neighbour's icon: it is not shown (the money board shows
  // the payment).
  if (poradi > PocetBunekPasu) return;
  StripsWritten.push_back({az3, az2, poradi, ktery, false});
  SetTextStyle(SmallFont, HorizDir, 0);
  SetTextJustify(CenterText, CenterText);
  SetColor(Yellow);
  OutTextXY(370 + (az2 - 1) * 208 + (poradi - 1) * 10, 229 + (az3 - 1) * 78, NaStr(ktery));
}

bool ZjistiLinii(uint8_t los, uint8_t kterou) { return PlnaRada(Losy[los], kterou); }
bool ZjistiSloupecek(uint8_t los, uint8_t ktery) { return PlnySloupec(Losy[los], ktery); }

void ZjistiLinie1() { Ocen({VzorLinie1, 1, 1, 1, SvetloLinie, facts::kOneLine, &Linie1}); }

void ZjistiRohy() {
  // The corners need at least two drawn numbers of B and of O.
  if (MaxCislo - MaxRand[1] < 2 || MaxCislo - MaxRand[5] < 2) return;
  Ocen({VzorRohy, 2, 2, 1, SvetloRohy, facts::kFourCorners, &RohyByly});
}

void ZjistiLinie2() { Ocen({VzorLinie2, 3, 3, 1, Svetlo2Linie, facts::kTwoLines, &Linie2}); }
void ZjistiSloupec() { Ocen({VzorSloupec, 4, 4, 1, SvetloSloupec, facts::kColumn, &Sloupec}); }
void ZjistiCen_Kriz() { Ocen({VzorCenKriz, 5, 1, 2, SvetloCenKriz, facts::kCentredCross, &Cen_Kriz}); }
void ZjistiDia_Kriz() { Ocen({VzorDiaKriz, 6, 2, 2, SvetloDiaKriz, facts::kDiagonalCross, &Dia_Kriz}); }
void ZjistiBingo() { Ocen({VzorBingo, 7, 3, 2, SvetloBingo, facts::kFullCard, &Bingo}); }
void ZjistiMozaiku() { Ocen({VzorMozaika, 8, 4, 2, SvetloMozaika, facts::kMosaic, &Mozaika}); }

uint8_t PocetZaplnenychPoli(uint8_t KteryLos) { return ZaplnenaPole(Losy[KteryLos]); }

uint8_t PocetCekajicichNaBingo() {
  uint8_t n = 0;
  for (int t = 1; t <= PocetLosu; ++t) {
    if (PocetZaplnenychPoli(static_cast<uint8_t>(t)) == 24) ++n;
  }
  return n;
}

}  // namespace tahlos
