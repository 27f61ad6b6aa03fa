/*
 * Runs the show's waits as short delays with a look at the mouse before each. In CekejNeboZrychli
 * a left press or stuj leads into Pauza, which keeps the STOP sign up and serves the keys, while a
 * right press ends the wait early. The pace keys change the shared DelayTime.
 */
#include "screen/cekej.h"

#include <cmath>

#include "base/globals.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/kernel/round.h"
#include "platform/runtime/halt.h"
#include "screen/dzban.h"
#include "screen/zobraz_los.h"
#include "units/mouse.h"

namespace tahlos {

namespace {

constexpr int16_t Nic = 0;
constexpr int16_t Leve = 1;
constexpr int16_t Prave = 2;

constexpr char CtrlQ = 17;
// The pace stays within 0..NejdelsiTempo: a step that would leave it does not wrap.

constexpr int Krok = facts::kWaitStepMs;  // ms per step of a wait

constexpr int StopX = 100, StopY = 420;  // the STOP sign's middle

void Zpomal() {
  // Compared before adding, so the 16-bit value cannot wrap: 65250 still steps to 65500, 65251
  // stays.
  if (DelayTime <= NejdelsiTempo - KrokTempa) DelayTime = static_cast<uint16_t>(DelayTime + KrokTempa);
}

void Zrychli() {
  // Less than one step left goes to 0, so 200 becomes 0.
  DelayTime = DelayTime >= KrokTempa ? static_cast<uint16_t>(DelayTime - KrokTempa) : 0;
}

void ObsluzKlavesu() {
  char Ch = ReadKey();
  // A zero announces a special key whose code comes with a second read.
  if (Ch == 0) Ch = ReadKey();
  // Characters after '9' go on counting, so ':' is ticket 10 and 'A' is 17; those below '0' wrap
  // high, '+' to 251.
  const uint8_t los = static_cast<uint8_t>(static_cast<uint8_t>(Ch) - '0');
  if (los >= 1 && los <= PocetLosu) ZobrazLos(los, 50, 355, 20, true);
  if (Ch == '+') Zpomal();
  if (Ch == '-') Zrychli();
  if (Ch == CtrlQ) DoYouWantToQuit();
}

// The pause: from the release of the left button until any button is pressed.
void Pauza(int16_t& Stisk, int16_t& Hor, int16_t& Ver) {
  while (Stisk == Leve) ZjistiKurzor(Stisk, Hor, Ver);
  // The left press that began the pause is over by now; otherwise it would end the pause at once.
  Stop(true);
  while (Stisk == Nic) {
    ZjistiKurzor(Stisk, Hor, Ver);
    if (KeyPressed()) ObsluzKlavesu();
  }
  Stop(false);
}

}  // namespace

void CekejNeboZrychli(bool stuj, uint16_t JakDlouho) {
  uint16_t D = 0;
  int16_t Stisk = 0, Hor = 0, Ver = 0;
  for (;;) {
    ZjistiKurzor(Stisk, Hor, Ver);
    if (Stisk == Leve || stuj) {
      Pauza(Stisk, Hor, Ver);
      // The requested pause happens once; left set, it would come back on every pass.
      stuj = false;
    }
    if (Stisk == Prave) {
      while (Stisk == Prave) ZjistiKurzor(Stisk, Hor, Ver);
      // The loop above ended on the release, so the press is put back for the test that ends the
      // wait.
      Stisk = Prave;
    }
    Delay(Krok);
    // Only the delays are counted, so time spent in the pause does not shorten the wait.
    D = static_cast<uint16_t>(D + Krok);
    if (D >= JakDlouho || Stisk == Prave) return;
  }
}

void Stop(bool nakresli) {
  constexpr int x1 = StopX, y1 = StopY, a = 30, a2 = a / 2;
  // With a2 = 15 this is 21: corners cut by 21 both ways have slanted sides of about 30, as long
  // as the straight ones.
  const int p = Round(std::sqrt(2.0 * a2 * a2));
  if (!nakresli) {
    SetViewPort(x1 - a2 - p - 2, y1 - a2 - p - 2, x1 + a2 + p + 2, y1 + a2 + p + 2, true);
    ClearViewPort();
    SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
    return;
  }
  SetColor(LightRed);
  SetLineStyle(SolidLn, 0, ThickWidth);
  MoveTo(x1 - a2, y1 - a2 - p);
  LineTo(x1 + a2, y1 - a2 - p);
  LineTo(x1 + a2 + p, y1 - a2);
  LineTo(x1 + a2 + p, y1 + a2);
  LineTo(x1 + a2, y1 + a2 + p);
  LineTo(x1 - a2, y1 + a2 + p);
  LineTo(x1 - a2 - p, y1 + a2);
  LineTo(x1 - a2 - p, y1 - a2);
  LineTo(x1 - a2, y1 - a2 - p);
  SetFillStyle(SolidFill, Red);
  // The fill stops at the light red outline, which must be closed before this.
  FloodFill(x1, y1, LightRed);
  SetColor(White);
  SetTextStyle(LCOMFont, HorizDir, 3);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(x1 + 2, y1 - 5, "STOP");
}

int StopSignColour(const Kernel& k) { return k.At(StopX, StopY) & 15; }

void DoYouWantToQuit() {
  constexpr int Kx1 = 320, Ky1 = 220, Kx2 = 520, Ky2 = 430;
  struct Radek {
    int y;
    int barva;
    const char* text;
  };
  static constexpr Radek Texty[] = {
      {20, Yellow, "Opravdu chcete skoncit?"}, {55, Yellow, "( 'a' = ano, 'n' = ne )"},
      {80, White, "Pozor! Pokud ano,"},        {105, White, "tato hra se uz nikdy"},
      {130, White, "nebude moci opakovat!"},   {155, White, "( Tazena cisla budou v"},
      {180, White, "jinem poradi )"},
  };
  Obraz pod;
  // Saved wider than the box, because the black frame lies two pixels outside it and is drawn
  // thick.
  SaveView(Kx1 - 4, Ky1 - 4, Kx2 + 4, Ky2 + 4, pod);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(Black);
  Rectangle(Kx1 - 2, Ky1 - 2, Kx2 + 2, Ky2 + 2);
  SetColor(DarkGray);
  Rectangle(Kx1, Ky1, Kx2, Ky2);
  SetViewPort(Kx1, Ky1, Kx2, Ky2, true);
  ClearViewPort();
  SetTextStyle(SmallFont, HorizDir, 5);
  SetTextJustify(CenterText, CenterText);
  for (const Radek& r : Texty) {
    SetColor(r.barva);
    OutTextXY(100, r.y, r.text);
  }
  SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);

  const char Ch = ReadKey();
  if (Ch == 0) {
    ReadKey();
  } else if (Ch == 'a' || Ch == 'A') {
    ClearDevice();
    Exit(0);
  }
  RestView(Kx1 - 4, Ky1 - 4, pod);
}

}  // namespace tahlos
