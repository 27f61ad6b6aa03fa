/*
 * Draws the frames of the figure panel and lights figures by filling cells of small 5x5 grids. The
 * Svetlo functions pair a grid's corner with a list of cells and go through Rozsvit to
 * RozsvitPolicko. The grids must already stand at those corners in LightGray, the colour that
 * bounds the fills.
 */
#include "screen/svetla.h"

#include <cmath>

#include "facts/figure_panel.h"
#include "platform/kernel/graph.h"
#include "platform/kernel/round.h"

namespace tahlos {

namespace {

constexpr int FirstX = 220;
constexpr int FirstY = 170;
constexpr int SizX = 200;
constexpr int SizY = 70;
constexpr int MeziX = 8;
constexpr int MeziY = 8;

// Cell size of the figure icons, and of the die face icons.
constexpr int RozIkony = 10;
constexpr int RozKostky = 5;

// The one-line icon marks each of its rows with this arrow character.
constexpr char Sipka = 27;

// Nests one-pixel frames inward, the first colour outermost; Barvy must hold at least PocBar
// entries.
void Ramecky(int x1, int y1, int x2, int y2, uint8_t PocBar, const uint8_t* Barvy) {
  SetLineStyle(SolidLn, 0, NormWidth);
  for (int i = 0; i < PocBar; ++i) {
    SetColor(Barvy[i]);
    Rectangle(x1 + i, y1 + i, x2 - i, y2 - i);
  }
}

}  // namespace

// Row ktery and column cast count from 1: row 3, column 2 starts at x = 428, y = 326.
void FrameComponent(uint8_t ktery, uint8_t cast, uint8_t PocBar, const uint8_t* Barvy) {
  const int x0 = FirstX + (cast - 1) * (SizX + MeziX);
  const int y0 = FirstY + (ktery - 1) * (SizY + MeziY);
  Ramecky(x0, y0, x0 + SizX, y0 + SizY, PocBar, Barvy);
}

void KostkaComponent(uint8_t PocBar, const uint8_t* Barvy) {
  Ramecky(428, 60, 628, 162, PocBar, Barvy);
  // Reads Barvy[1] and Barvy[2] whatever PocBar is, so the array needs at least three entries.
  for (int j = 0; j <= 1; ++j) KresliKostku(453, 90, 20 + 2 * j, 20 + 2 * j, 30, Barvy[j + 1]);
}

// The point (x, y) is the corner where the three visible faces meet. With r = 20 and alfa = 30 the
// slanted edges run 17 across and 10 up; v is the height of the upright edges.
void KresliKostku(int x, int y, int r, int v, int alfa, uint8_t color) {
  const double uhel = alfa / StupnuNaRadian;
  const int o = Round(r * std::cos(uhel));
  const int z = Round(r * std::sin(uhel));
  SetColor(color);
  SetLineStyle(SolidLn, 0, NormWidth);
  Line(x, y, x + o, y - z);
  MoveTo(x + o, y - z);
  LineTo(x + o, y + v - z);
  LineTo(x, y + v);
  LineTo(x - o, y + v - z);
  LineTo(x - o, y - z);
  LineTo(x, y);
  LineTo(x, y + v);
  Line(x - o, y - z, x, y - 2 * z);
  MoveTo(x, y - 2 * z);
  LineTo(x + o, y - z);
}

void RozsvitPolicko(uint8_t ktere, uint8_t col, int x1, int y1, int rozmer) {
  SetFillStyle(SolidFill, col);
  // Cells count from 1 along the rows: cell 8 at size 10 starts its fill at (x1 + 22, y1 + 12),
  // two pixels off the grid lines.
  FloodFill(x1 + ((ktere - 1) % 5) * rozmer + 2, y1 + ((ktere - 1) / 5) * rozmer + 2, LightGray);
}

void Rozsvit(int x1, int y1, int roz, uint8_t Vnitrek, uint8_t Pocet, const uint8_t* Ktera) {
  for (int i = 0; i < Pocet; ++i) RozsvitPolicko(Ktera[i], Vnitrek, x1, y1, roz);
}

void SvetloLinie(uint8_t c) {
  Rozsvit(230, 180, RozIkony, c, 5, facts::Linie);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(c);
  SetTextJustify(CenterText, CenterText);
  for (int i = 1; i <= 5; ++i) OutTextXY(285, 175 + 10 * i, std::string_view(&Sipka, 1));
}

void SvetloRohy(uint8_t c) {
  Rozsvit(230, 258, RozIkony, c, 4, facts::Rohy4);
}

void Svetlo2Linie(uint8_t c) {
  Rozsvit(230, 336, RozIkony, c, 10, facts::Linie2);
}

void SvetloSloupec(uint8_t c) {
  Rozsvit(230, 414, RozIkony, c, 5, facts::kColumnCells);
}

void SvetloCenKriz(uint8_t c) {
  Rozsvit(438, 180, RozIkony, c, 9, facts::CenKriz);
}

void SvetloDiaKriz(uint8_t c) {
  Rozsvit(438, 258, RozIkony, c, 9, facts::DiaKriz);
}

void SvetloBingo(uint8_t c) {
  Rozsvit(438, 336, RozIkony, c, 25, facts::kFullCardCells);
}

void SvetloMozaika(uint8_t c) {
  Rozsvit(438, 414, RozIkony, c, 12, facts::kMosaicCells);
}

void SvetloKostka(uint8_t ktera, uint8_t c) {
  const int x = 440 + (ktera - 1) * 30;
  // Face ktera has ktera dots, so the number serves as the cell count too.
  Rozsvit(x, 115, RozKostky, c, ktera, facts::Kost[ktera - 1]);
  // A yellow face gets a yellow frame; other colours bring the frame back to the grid's LightGray.
  SetColor(c == Yellow ? Yellow : LightGray);
  SetLineStyle(SolidLn, 0, NormWidth);
  Rectangle(x, 115, x + 25, 140);
}

}  // namespace tahlos
