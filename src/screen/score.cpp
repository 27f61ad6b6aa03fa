/*
 * Draws the money board and writes amounts into it. InitScore draws the empty strips, up to ten
 * rows in each of two columns, and PisScore puts Score[cislo] over one of them. SmazScore erases
 * by writing the same amount in black, so it must run before Score changes, or the old digits stay
 * behind. ScoreShown keeps which tickets have their amount on screen.
 */
#include "screen/score.h"

#include <string>

#include "base/nastr.h"
#include "base/globals.h"
#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

constexpr int ScoreX1 = 215;   // ticket numbers of column 1
constexpr int ScoreY1 = 5;     // top of row 1
constexpr int ScDil = 10;      // side of a digit box
constexpr int ScPomlka = 3;    // dash between box groups
constexpr int MeziScore = 6;   // gap between rows
constexpr int ScRozdilX = 106; // column 2 lies this far right

// Rows count from 1 and lie 16 apart: row 3 starts at 5 + 32 = 37.
constexpr int RadekY(int r) { return ScoreY1 + (r - 1) * (ScDil + MeziScore); }

void NastavPismo() {
  SetTextStyle(SmallFont, HorizDir, 0);
  SetTextJustify(LeftText, CenterText);
}

}  // namespace

int16_t Min(int16_t a, int16_t b) { return a < b ? a : b; }

void SmallMoneyChart(int16_t x, int16_t y, int16_t count) {
  Rectangle(x, y, x + ScDil * count, y + ScDil);
  for (int j = 1; j < count; ++j) Line(x + ScDil * j, y, x + ScDil * j, y + ScDil);
}

void MoneyChart(int16_t x, int16_t y) {
  constexpr int skupina2 = 2 * ScDil + ScPomlka;               // 23
  constexpr int skupina3 = skupina2 + 3 * ScDil + ScPomlka;    // 56
  SmallMoneyChart(x, y, 2);
  SmallMoneyChart(static_cast<int16_t>(x + skupina2), y, 3);
  SmallMoneyChart(static_cast<int16_t>(x + skupina3), y, 3);
  Line(x + skupina2 - ScPomlka, y + ScDil / 2, x + skupina2, y + ScDil / 2);
  Line(x + skupina3 - ScPomlka, y + ScDil / 2, x + skupina3, y + ScDil / 2);
}

void InitScore() {
  NastavPismo();
  SetLineStyle(SolidLn, 0, NormWidth);
  const int levy = Min(PocetLosu, 10);
  for (int r = 1; r <= levy; ++r) {
    SetColor(Brown);
    MoneyChart(ScoreX1 + 15, static_cast<int16_t>(RadekY(r)));
    SetColor(Yellow);
    // The leading space keeps one-digit numbers in line with 10.
    OutTextXY(ScoreX1, RadekY(r) + 3, r < 10 ? " " + NaStr(r) : NaStr(r));
  }
  if (PocetLosu > 10) {
    const int pravy = Min(static_cast<int16_t>(PocetLosu - 10), 10);
    for (int r = 1; r <= pravy; ++r) {
      SetColor(Brown);
      MoneyChart(ScoreX1 + 15 + ScRozdilX, static_cast<int16_t>(RadekY(r)));
      SetColor(Yellow);
      OutTextXY(ScoreX1 + ScRozdilX, RadekY(r) + 3, NaStr(r + 10));
    }
  }
}

void PisScore(uint8_t cislo, uint8_t barva) {
  // Guards the index into Score, which is read before cislo is turned into a row.
  if (cislo < 1 || cislo > PocetLosuMax) return;
  const std::string text = NaStr(Score[cislo]);
  const int n = static_cast<int>(text.size());
  SetColor(barva);
  // Three pixels inside the last box of column 1, which spans 306 to 316.
  int x = 309;
  if (cislo > 10) {
    x += ScRozdilX;
    cislo -= 10;
  }
  const int y = RadekY(cislo) + 4;
  // From the right, one character per box; a dash gap after the third and the sixth.
  for (int k = 1; k <= n && k <= 8; ++k) {
    // The fourth character lands at 309 - 3 - 30 = 276, three pixels inside the box that starts at
    // 273.
    if (k == 4 || k == 7) x -= ScPomlka;
    OutTextXY(x - ScDil * (k - 1), y, std::string(1, text[n - k]));
  }
}

void ZvysScore(uint8_t komu) {
  NastavPismo();
  PisScore(komu, White);
  // The same range as in PisScore, so a number it refused is not marked as shown.
  if (komu >= 1 && komu <= PocetLosuMax) ScoreShown.set(komu);
}

void SmazScore(uint8_t komu) {
  NastavPismo();
  PisScore(komu, Black);
  if (komu >= 1 && komu <= PocetLosuMax) ScoreShown.reset(komu);
}

}  // namespace tahlos
