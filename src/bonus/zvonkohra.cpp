// The bell duel: two tickets take turns at opening bells until one finds the prize.
#include "bonus/zvonkohra.h"

#include <string>

#include "base/nastr.h"
#include "bonus/bonus.h"
#include "base/globals.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/host/random.h"
#include "screen/dzban.h"
#include "screen/score.h"
#include "screen/zvuky.h"
#include "units/mouse.h"

namespace tahlos {

namespace zvonky {

// Wraps a number beyond the tickets in play: with 8 tickets, 11 becomes 3. Cislo must be at least
// 1 and PocetLosu must not be 0.
uint8_t PrvniSoutezici(uint8_t Cislo) {
  return static_cast<uint8_t>((Cislo - 1) % PocetLosu + 1);
}

uint8_t GetPosition(int16_t Hor) {
  // The cursor range keeps Hor within the field; a stray value still names a position.
  return static_cast<uint8_t>(facts::BellAt(Hor));
}

// Each wrong bell lowers the prize by pocet * 5000: with 5 bells it is 150000 at the first try and
// 100000 after two wrong ones.
int64_t Vyhra(uint8_t pocet, int PocetVymen) {
  return int64_t{pocet} * (int64_t{pocet} - PocetVymen + 1) * 5000;
}

}  // namespace zvonky

namespace {

constexpr int zx1 = facts::kDuelLeft, zy1 = facts::kDuelTop, zx2 = facts::kDuelRight, zy2 = facts::kDuelBottom;
constexpr int zvonx1 = facts::kFirstBellX, zvony1 = facts::kBellY;
constexpr int mezizvony = facts::kBellSpacing;
constexpr int polom = 15;
constexpr int vyska = 15;
constexpr int barva = 14;

int StredZvonku(uint8_t k) { return zvonx1 + mezizvony * (k - 1); }


// The dome's arc runs into two sides of height vys, which flare out through quarter arcs to an
// elliptic rim of half-height ell. Drawing again with the same sizes in Black erases the bell.
void KResliZvonecek(int x, int y, int pol, int vys, int ell, uint8_t col) {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(col);
  Arc(x, y, 0, 180, pol);
  Line(x - pol, y, x - pol, y + vys);
  Line(x + pol, y, x + pol, y + vys);
  Arc(x - 2 * pol, y + vys, 270, 360, pol);
  Arc(x + 2 * pol, y + vys, 180, 270, pol);
  Ellipse(x, y + pol + vys, 0, 360, 2 * pol, ell);
}

void CisloZvonku(uint8_t k, int col) {
  SetTextStyle(LCOMFont, HorizDir, 2);
  SetTextJustify(CenterText, CenterText);
  SetColor(col);
  OutTextXY(StredZvonku(k), zvony1, NaStr(k));
}

void Oramuj(uint8_t co, uint8_t col) {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(col);
  Rectangle(15 + mezizvony * (co - 1), 30, 85 + mezizvony * (co - 1), 90);
}

// Marks whose turn it is: the left box for true (Hrac1), the right one for false. Black removes
// the mark.
void Hrac(bool k, uint8_t c) {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(c);
  if (k) {
    Rectangle(245, 5, 260, 25);
  } else {
    Rectangle(285, 5, 300, 25);
  }
}

// The bell squats while its rim opens, and is gone.
void Pohyb(uint8_t op) {
  // The cursor is hidden while the picture under it changes and shown again afterwards.
  ZhasniKurzor();
  CisloZvonku(op, Black);
  // The first step has height 15 and rim 1, the same as the resting bell, so its black copy erases
  // that bell. The last has height 1 and rim 15.
  for (int g = 1; g <= 15; ++g) {
    KResliZvonecek(StredZvonku(op), zvony1, polom, 16 - g, g, barva);
    Delay(20);
    KResliZvonecek(StredZvonku(op), zvony1, polom, 16 - g, g, Black);
  }
  ZobrazKurzor();
}

// With a single ticket in play there is no one to duel: that ticket plays
// alone, the caption names only it and the turn never passes.
uint8_t DruhySoutezici(uint8_t prvni) {
  if (PocetLosu < 2) return prvni;
  uint8_t druhy;
  // Draws again until the number differs; with at least two tickets this ends.
  do {
    druhy = static_cast<uint8_t>(Random(PocetLosu) + 1);
  } while (druhy == prvni);
  return druhy;
}

void Predstav(uint8_t prvni, uint8_t druhy) {
  std::string caption = "Soutezi los cislo " + NaStr(prvni);
  if (druhy != prvni) caption += " a " + NaStr(druhy);
  SetTextStyle(TSCRFont, HorizDir, 1);
  SetTextJustify(CenterText, CenterText);
  SetColor(White);
  OutTextXY(200, 10, caption);
}

void Ohlas(uint8_t prvni, uint8_t druhy) {
  HrajSoubor(facts::kDuelJingle);
  Delay(100);
  HrajSoubor(facts::kPlays);
  HrajSoubor(NaStr(prvni) + facts::kNumberSuffix);
  if (druhy == prvni) return;
  Delay(100);
  LosCisloA();
  HrajSoubor(NaStr(druhy) + facts::kNumberSuffix);
}

}  // namespace

void Zvonkohra(uint8_t Cislo, uint8_t pocet) {
  Probiha = Faze::Zvonkohra;
  PocetZvonku = pocet;
  Obraz P;
  // The saved area reaches two pixels beyond the frame's coordinates, enough for its thick line.
  SaveView(216, 46, 624, 154, P);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(LightRed);
  Rectangle(218, 48, 622, 152);
  SetViewPort(zx1, zy1, zx2, zy2, true);
  ClearViewPort();

  // The winning bell is fixed before play starts. pocet must be at least 1, or no choice could end
  // the loop below.
  const uint8_t Spravne = static_cast<uint8_t>(Random(pocet) + 1);
  for (uint8_t k = 1; k <= pocet; ++k) {
    KResliZvonecek(StredZvonku(k), zvony1, polom, vyska, 1, barva);
    CisloZvonku(k, DarkGray);
  }

  Hrac1 = zvonky::PrvniSoutezici(Cislo);
  Hrac2 = DruhySoutezici(Hrac1);
  Predstav(Hrac1, Hrac2);

  // The cursor is confined to the duel's window before it appears, and starts on bell 1 to agree
  // with PozOld.
  DefRozsahX(zx1, zx2);
  DefRozsahY(zy1, zy2);
  NastavKurzor(facts::BellScreenX(1), facts::kBellScreenY);
  ZobrazKurzor();

  bool Vybrano = false;
  uint8_t PozOld = 1;
  Oramuj(PozOld, White);
  Hraci = true;
  Hrac(Hraci, LightCyan);
  int PocetVymen = 0;
  Ohlas(Hrac1, Hrac2);

  int16_t Stisk = 0, Hor = 0, Ver = 0;
  uint8_t Poz = PozOld;
  while (!Vybrano) {
    ZjistiKurzor(Stisk, Hor, Ver);
    // While no button is down, the white frame follows the cursor. It moves only when the bell
    // changes, and stays on the last bell when the cursor is beyond it.
    while (Stisk == 0) {
      Poz = zvonky::GetPosition(Hor);
      if (Poz != PozOld && Poz <= pocet) {
        ZhasniKurzor();
        Oramuj(PozOld, Black);
        Oramuj(Poz, White);
        ZobrazKurzor();
        PozOld = Poz;
      }
      ZjistiKurzor(Stisk, Hor, Ver);
    }
    // Only button state 1 opens a bell. The release is awaited first, so one press opens one bell;
    // the choice is the position last read before the press, not where the button was let go.
    if (Stisk != 1) continue;
    while (Stisk == 1) ZjistiKurzor(Stisk, Hor, Ver);
    // The strip right of the last bell holds no bell to open.
    if (Poz > pocet) continue;
    Pohyb(Poz);
    if (Poz == Spravne) {
      HrajSoubor(facts::kRightBell);
      Vybrano = true;
    } else {
      HrajSoubor(facts::kWrongBell);
      // The turn passes only after a wrong bell and only between two different tickets.
      if (Hrac2 != Hrac1) {
        Hrac(Hraci, Black);
        Hraci = !Hraci;
        Hrac(Hraci, LightCyan);
      }
      // Counts wrong bells, even when a single ticket plays and no turn passes.
      ++PocetVymen;
    }
  }

  ZhasniKurzor();
  // The saved picture's corner is in whole-screen coordinates, so the drawing area is reset before
  // it is put back.
  SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
  RestView(216, 46, P);

  // The right bell does not pass the turn, so Hraci still points to the ticket that found it.
  const uint8_t W = Hraci ? Hrac1 : Hrac2;
  SmazScore(W);
  // The prize is computed in 64 bits and the sum saturates, so the money cannot wrap.
  Score[W] = SatAdd(Score[W], zvonky::Vyhra(pocet, PocetVymen));
  ZvysScore(W);
  Potlesk();
}

}  // namespace tahlos
