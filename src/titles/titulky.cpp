// The opening titles: layered captions, the title built of balls, the notice.
#include "titles/titulky.h"

#include <array>
#include <span>
#include <string_view>

#include "base/cue.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/host/random.h"
#include "screen/cekej.h"
#include "screen/dzban.h"
#include "titles/hlavni_titulek.h"

namespace tahlos {

namespace titulek {

namespace {

// "VORKAN BINGO" in dots five high.
constexpr std::array<std::string_view, maxy> NBRadky = {
    "#.#..##..###..#..#..##..#..#...###..#.#..#..###..##..",
    "#.#.#..#.#..#.#.#..#..#.##.#...#..#.#.##.#.#....#..#.",
    "#.#.#..#.###..##...####.#.##...###..#.#.##.#.##.#..#.",
    "#.#.#..#.#.#..#.#..#..#.#..#...#..#.#.#..#.#..#.#..#.",
    ".#...##..#..#.#..#.#..#.#..#...###..#.#..#..###..##..",
};

// The digit two, in the same notation as the rows above: a # is a dot.
constexpr std::array<std::string_view, maxy> A2Radky = {
    "####",
    "#..#",
    "..#.",
    ".#..",
    "####",
};

}  // namespace

// The grid counts from 1 and the arrays from 0. Neither index is checked, so callers must stay
// within maxy and maxx.
bool NB(int y, int x) { return NBRadky[y - 1][x - 1] == '#'; }
bool A2(int y, int x) { return A2Radky[y - 1][x - 1] == '#'; }

void ProjdiMrizku(const std::function<void(uint8_t x, uint8_t y)>& navstiv) {
  // The first x places of a row, counted from 1, hold the columns it has still to visit; index 0
  // is not used.
  std::array<std::array<uint8_t, maxx + 1>, maxy + 1> Ran{};
  for (int y = 1; y <= maxy; ++y) {
    for (int x = 1; x <= maxx; ++x) Ran[y][x] = static_cast<uint8_t>(x);
  }
  // x is the number of columns each row has still to visit.
  for (int x = maxx; x >= 1; --x) {
    for (int y = 1; y <= maxy; ++y) {
      const int zvol = Random(x) + 1;
      navstiv(Ran[y][zvol], static_cast<uint8_t>(y));
      // Closes the gap so that no column comes up twice. With x = 4 and 2, 5, 7, 9 left, a zvol of
      // 2 visits 5 and leaves 2, 7, 9 for the next pass.
      for (int k = zvol; k < x; ++k) Ran[y][k] = Ran[y][k + 1];
    }
  }
}

void Map(uint8_t x, uint8_t y, uint8_t cis, char p) {
  // Balls stand 12 pixels apart: column 1 is at 14 and column 53 at 638, row 1 at 280 and row 5 at
  // 328.
  KresliKouli(14 + 12 * (x - 1), 280 + 12 * (y - 1), 1, 4, cis, p);
}

void HlavniTitulek() {
  // Blank positions are visited too, so Random is called 265 times (53 by 5) whatever the dots
  // are.
  ProjdiMrizku([](uint8_t x, uint8_t y) {
    if (NB(y, x)) Map(x, y, 0, ' ');
  });
  for (uint8_t y = 1; y <= maxy; ++y) {
    for (uint8_t x = 1; x <= 4; ++x) {
      // The digit takes columns 27 to 30 and rows 8 to 12 of the same grid, which puts it below
      // the title, from y = 364 to 412.
      if (A2(y, x)) Map(static_cast<uint8_t>(x + 26), static_cast<uint8_t>(y + 7), 0, ' ');
    }
  }
}

}  // namespace titulek

namespace {

// The colours run from the rearmost layer to the face, and their number is the number of layers
// Napis draws.
constexpr std::array<uint8_t, 4> BFirma = {4, 12, 8, 14};
constexpr std::array<uint8_t, 3> BUvadi = {6, 7, 15};
constexpr std::array<uint8_t, 3> Hru = {6, 2, 10};

constexpr int FirmaY1 = 30;
constexpr int UvadiY1 = 90;
constexpr int HruY1 = 150;
constexpr int AutorY1 = 200;

// Each layer a step down and to the left of the one before; the last is the face.
void Napis(std::string_view text, std::span<const uint8_t> barvy, int x0, int y0, int d) {
  // The font and size are left as they are, so the caller sets them with SetTextStyle first.
  SetTextJustify(CenterText, CenterText);
  for (size_t k = 0; k < barvy.size(); ++k) {
    SetColor(barvy[k]);
    // With four colours and d = 3 the face lies 9 pixels left of x0 and 9 below y0.
    const int posun = d * static_cast<int>(k);
    OutTextXY(x0 - posun, y0 + posun, text);
  }
}


}  // namespace

void Titulky() {
  ClearDevice();
  SetTextStyle(TSCRFont, HorizDir, 8);
  SetTextJustify(CenterText, CenterText);
  Delay(2000);

  Napis("Velmark", BFirma, 320, FirmaY1, 3);
  SetTextStyle(LCOMFont, HorizDir, 5);
  // The literal is split because a hex escape takes in every hex digit after it, and the "d" would
  // become part of the number. The "b" of the next caption is split off for the same reason.
  Napis("uv\xA0" "d\xA1", BUvadi, 320, UvadiY1, 2);
  HrajSoubor(facts::kTitleVelmark);
  Delay(1000);

  SetTextStyle(LCOMFont, HorizDir, 5);
  Napis("z\xA0" "bavnou hru z produkce", Hru, 320, HruY1, 2);
  HrajSoubor(facts::kTitleGame);

  SetTextStyle(TSCRFont, HorizDir, 5);
  Napis("Milose Kracika", Hru, 320, AutorY1, 2);
  // The script face has no caron: this small "v" puts it on the "s".
  SetTextStyle(TSCRFont, HorizDir, 2);
  Napis("v", Hru, 275, 185, 2);
  HrajSoubor(facts::kTitleAuthor);
  Delay(800);

  titulek::HlavniTitulek();
  HrajSoubor(facts::kTitleVorkan);
  HrajSoubor(facts::kTitleTwo);
  Delay(2000);

  SetColor(LightGray);
  SetTextStyle(LCOMFont, HorizDir, 1);
  SetTextJustify(CenterText, CenterText);
  OutTextXY(320, 450, "Distribuce Velmark Games Entertainment   (c) 1996");
  HrajSoubor(facts::kTitleEnjoy);

  // The screen is cleared only when this wait returns, so the title and the notice stay up until
  // then.
  CekejNeboZrychli(false, facts::kTitlesWaitMs);
  ClearDevice();
}

}  // namespace tahlos
