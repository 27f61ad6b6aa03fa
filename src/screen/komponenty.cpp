/*
 * Draws the still picture of the main screen: figure frames with their small grids, the die box,
 * names, prices and hints. The order in KresliKomponenty matters: the grids come before the
 * lights, whose fills stop at the grid lines, and font and justification set in one step carry
 * into the next.
 */
#include "screen/komponenty.h"

#include <string>

#include "screen/svetla.h"
#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

constexpr int RadekY = 78;  // from one row of figure boxes to the next

struct Napis {
  int x, y;
  const char* text;
};

// Sets no font or justification itself: the names rely on those from KresliKomponenty.
void FiguryVlevoAVpravo() {
  static constexpr const char* txt[] = {"JEDNA LINIE", "CTYRI ROHY", "DVE LINIE", "SLOUPEC"};
  for (int i = 1; i <= 4; ++i) {
    // Row 3 gives 156, so its left grid starts at y = 336, the corner Svetlo2Linie uses.
    const int dy = RadekY * (i - 1);
    FrameComponent(static_cast<uint8_t>(i), 1, 4, BDeActive);
    KresliSachovnici(230, 180 + dy, 10);
    CisloLosuMriz(365, 225 + dy, 10);
    FrameComponent(static_cast<uint8_t>(i), 2, 4, BDeActive);
    KresliSachovnici(438, 180 + dy, 10);
    CisloLosuMriz(573, 225 + dy, 10);
    SetColor(Green);
    OutTextXY(292, 185 + dy, txt[i - 1]);
  }
}

// Green is the resting colour of the figures. The grids must be on the screen before this runs.
void VzoryVKlidu() {
  for (uint8_t i = 1; i <= 6; ++i) SvetloKostka(i, Green);
  SvetloLinie(Green);
  SvetloRohy(Green);
  Svetlo2Linie(Green);
  SvetloCenKriz(Green);
  SvetloDiaKriz(Green);
  SvetloBingo(Green);
  SvetloSloupec(Green);
  SvetloMozaika(Green);
}

void JmenaVpravo() {
  static constexpr Napis Jmena[] = {
      {496, 180, "CENTROVANY"}, {496, 200, "   KRIZ"}, {496, 258, "DIAGONALNI"},
      {496, 278, "   KRIZ"},    {508, 351, "BINGO"},   {496, 424, "MOZAIKA"},
      {476, 83, "HRACI KOSTKA"},
  };
  SetTextStyle(LCOMFont, HorizDir, 1);
  SetColor(Green);
  SetTextJustify(LeftText, CenterText);
  for (const Napis& n : Jmena) OutTextXY(n.x, n.y, n.text);
}

void Ceny() {
  static constexpr const char* ceny[] = {"200.000", "300.000", "400.000",   "200.000",
                                         "500.000", "500.000", "1.000.000", "700.000"};
  SetColor(LightRed);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(LeftText, CenterText);
  for (int i = 1; i <= 4; ++i) {
    // The first four prices belong to the left column and the last four to the right: row 3 takes
    // 400.000 and 1.000.000.
    const int y = 218 + RadekY * (i - 1);
    OutTextXY(290, y, std::string(ceny[i - 1]) + ",-");
    OutTextXY(498, y, std::string(ceny[i + 3]) + ",-");
  }
}

void CisloTahuANapoveda() {
  static constexpr Napis Napoveda[] = {
      {428, 20, "Ctrl Q ... KONEC programu"},
      {428, 35, "Lev. tl. mysi ... STOP"},
      {428, 50, "Pra. tl. mysi ... POKRACUJ"},
  };
  SetColor(Brown);
  SetLineStyle(SolidLn, 0, ThickWidth);
  // KresliCisloTahu fills up to this brown edge, so the colour and place must agree with it.
  Rectangle(160, 240, 200, 280);
  SetTextJustify(CenterText, CenterText);
  SetColor(LightGray);
  OutTextXY(180, 220, "cislo");
  OutTextXY(180, 230, "tahu");
  SetTextJustify(LeftText, CenterText);
  for (const Napis& n : Napoveda) OutTextXY(n.x, n.y, n.text);
}

}  // namespace

void KresliSachovnici(int x, int y, int size) {
  // RozsvitPolicko treats LightGray as the edge of a cell; another colour here would let its fills
  // run out.
  SetColor(LightGray);
  SetLineStyle(SolidLn, 0, NormWidth);
  Rectangle(x, y, x + 5 * size, y + 5 * size);
  for (int a = 1; a <= 4; ++a) {
    Line(x + a * size, y, x + a * size, y + 5 * size);
    Line(x, y + a * size, x + 5 * size, y + a * size);
  }
}

void CisloLosuMriz(int x, int y, int roz) {
  SetColor(LightGray);
  SetLineStyle(SolidLn, 0, NormWidth);
  Rectangle(x, y, x + 5 * roz, y + roz);
  for (int a = 1; a <= 4; ++a) Line(x + a * roz, y, x + a * roz, y + roz);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(x - 75, y + 5, "Los cislo");
  // Puts back the font that FiguryVlevoAVpravo needs for the figure name it writes next.
  SetTextStyle(LCOMFont, HorizDir, 1);
}

void KresliKomponenty() {
  SetTextStyle(LCOMFont, HorizDir, 1);
  SetTextJustify(LeftText, CenterText);
  FiguryVlevoAVpravo();
  KostkaComponent(4, BDeActive);
  // Six grids 30 apart, from x = 440 to 590, matching the positions in SvetloKostka.
  for (int i = 1; i <= 6; ++i) KresliSachovnici(440 + 30 * (i - 1), 115, 5);
  CisloLosuMriz(573, 147, 10);
  VzoryVKlidu();
  JmenaVpravo();
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(Green);
  // Cekajici blanks a radius of 16 only, so this ring of radius 20 survives each new count.
  Circle(598, 356, 20);
  Cekajici(0);
  Ceny();
  CisloTahuANapoveda();
}

}  // namespace tahlos
