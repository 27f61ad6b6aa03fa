#include "screen/dzban.h"

#include <cmath>
#include <string>

#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/kernel/round.h"

namespace tahlos {

namespace {

// The drum: body ellipse, neck ellipses, neck height, bowl centre offset.
constexpr int sizex = 80;
constexpr int sizey = 40;
constexpr int rozx = 40;
constexpr int rozy = 20;
constexpr int tubusy = 50;
constexpr int deepy = 50;

// The drum as the entry places it, and the ball at its foot.
constexpr int DzbanX = 100;
constexpr int DzbanY = 330;
constexpr int KouleVeDzbanuY = 100;

// Half width of the captured ball square and of the slider; half width of
// the gap in the slider's lowest line.
constexpr int Ell = 29;
constexpr int Ell2 = 20;

// Top rows of the ball square at the foot and at the top of the rise.
constexpr int StartY = DzbanY + KouleVeDzbanuY - Ell;  // 401
constexpr int CilY = 222;


void Smaz(int x1, int y1, int x2, int y2) {
  SetViewPort(x1, y1, x2, y2, true);
  ClearViewPort();
  SetViewPort(0, 0, kScreenW - 1, kScreenH - 1, true);
}

// The three arcs of the drum's outline that the ball's path crosses.
void PrednaStenaTela() { Ellipse(DzbanX, DzbanY, 241, 299, sizex, sizey); }
void ZakladnaKrku() { Ellipse(DzbanX, DzbanY, 200, 340, rozx, rozy); }
void OtvorKrku() { Ellipse(DzbanX, DzbanY - tubusy, 200, 340, rozx, rozy); }

}  // namespace

void KresliDzban(int x, int y) {
  SetColor(LightGray);
  SetLineStyle(SolidLn, 0, ThickWidth);
  const double VypY = std::sqrt(1200.0);
  const int a = Round(std::atan(rozx / VypY) * StupnuNaRadian);
  Ellipse(x, y, 90 + a - 15, 90 - a + 15, sizex, sizey);
  const int b = Round(std::atan(static_cast<double>(sizex) / deepy) * StupnuNaRadian);
  const int r = Round(std::sqrt(static_cast<double>(sizex * sizex + deepy * deepy)));
  Arc(x, y + deepy, 90 + b, 90 - b, r);
  Ellipse(x, y, 180, 360, rozx, rozy);
  Line(x - rozx, y - tubusy, x - rozx, y);
  Line(x + rozx, y - tubusy, x + rozx, y);
  Ellipse(x, y - tubusy, 0, 360, rozx, rozy);
}

void KresliKouli(int x, int y, int txtSize, int rad, uint8_t Cis, char Pis) {
  SetColor(DarkGray);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetFillStyle(SolidFill, Yellow);
  FillEllipse(x, y, rad, rad);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(Brown);
  Circle(x, y, rad + 2);
  if (Cis == 0) return;
  SetTextJustify(CenterText, CenterText);
  SetColor(Black);
  SetTextStyle(DefaultFont, HorizDir, txtSize);
  OutTextXY(x, y - 5, std::to_string(Cis));
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(Brown);
  OutTextXY(x, y + 10, std::string_view(&Pis, 1));
}

void GetMemKouli(int x, int y, Obraz& p) {
  p.assign(ImageSize(x - Ell, y - Ell, x + Ell, y + Ell), 0);
  GetImage(x - Ell, y - Ell, x + Ell, y + Ell, p.data());
}

void VyjedVen(Obraz& K) {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(White);
  for (int m = 1; m <= 3; ++m) Line(71 + 3 * (m - 1), 456 + m, 129 - 3 * (m - 1), 456 + m);
  SetFillStyle(SolidFill, White);
  PieSlice(71, 456, 0, 90, 10);
  PieSlice(129, 456, 90, 180, 10);
  SetColor(Black);
  Line(DzbanX - Ell2, 459, DzbanX + Ell2, 459);
  SetLineStyle(SolidLn, 0, ThickWidth);
  GetMemKouli(DzbanX, DzbanY + KouleVeDzbanuY, K);

  SetColor(LightGray);
  for (int MovY = StartY; MovY >= CilY; --MovY) {
    PutImage(DzbanX - Ell, MovY, K.data(), CopyPut);
    if (MovY % 3 != 0) continue;
    if (MovY > 302 && MovY < 370) PrednaStenaTela();
    if (MovY > 282 && MovY < 350) ZakladnaKrku();
    if (MovY > 232 && MovY < 300) OtvorKrku();
  }
}

void SmazVen(Obraz& K) {
  Obraz().swap(K);
  Smaz(69, 220, 131, 282);
  SetColor(LightGray);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Ellipse(DzbanX, DzbanY - tubusy, 0, 180, rozx, rozy);
  SmazPosuvnik();
}

void SmazPosuvnik() {
  SetColor(Black);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(78, 280, 78, 459);
  Line(122, 280, 122, 459);
  SetColor(LightGray);
  PrednaStenaTela();
  ZakladnaKrku();
  OtvorKrku();
}

void SaveView(int x1, int y1, int x2, int y2, Obraz& p) {
  const unsigned psize = ImageSize(x1, y1, x2, y2);
  // The kernel cannot hold the rectangle in one block.
  if (psize == 0) {
    Fail("Screen region (" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" + std::to_string(x2) + "," +
         std::to_string(y2) + ") is too large to save");
  }
  p.assign(psize, 0);
  GetImage(x1, y1, x2, y2, p.data());
}

void RestView(int x1, int y1, Obraz& p) {
  PutImage(x1, y1, p.data(), CopyPut);
  Obraz().swap(p);
}

}  // namespace tahlos
