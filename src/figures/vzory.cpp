/*
 * Tells which winning shapes a single ticket shows, reading its marks through Oznaceno and keeping
 * nothing between calls. The row, column and cell-list tests ask only that their own cells are
 * marked, so further marks cannot undo them. StenaKostky compares the whole inner block instead,
 * so one more mark can change or remove a face.
 */
#include "figures/vzory.h"

namespace tahlos {

namespace {

struct Bunka {
  int c, r;
};

// N is deduced from the array, so a pattern is defined by its cell list alone.
template <size_t N>
bool VseOznaceno(const TLos& los, const Bunka (&bunky)[N]) {
  for (const Bunka& b : bunky) {
    if (!Oznaceno(los[b.c][b.r])) return false;
  }
  return true;
}

}  // namespace

bool PlnaRada(const TLos& los, int r) {
  for (int c = 1; c <= 5; ++c) {
    if (!Oznaceno(los[c][r])) return false;
  }
  return true;
}

bool PlnySloupec(const TLos& los, int c) {
  for (int r = 1; r <= 5; ++r) {
    if (!Oznaceno(los[c][r])) return false;
  }
  return true;
}

bool VzorLinie1(const TLos& los) {
  for (int r = 1; r <= 5; ++r) {
    if (PlnaRada(los, r)) return true;
  }
  return false;
}

bool VzorRohy(const TLos& los) {
  static constexpr Bunka Rohy[] = {{1, 1}, {1, 5}, {5, 1}, {5, 5}};
  return VseOznaceno(los, Rohy);
}

bool VzorLinie2(const TLos& los) { return PlnaRada(los, 1) && PlnaRada(los, 5); }

bool VzorSloupec(const TLos& los) {
  for (int c = 1; c <= 5; ++c) {
    if (PlnySloupec(los, c)) return true;
  }
  return false;
}

// [3][3] belongs to both lines, so nine cells decide.
bool VzorCenKriz(const TLos& los) { return PlnaRada(los, 3) && PlnySloupec(los, 3); }

bool VzorDiaKriz(const TLos& los) {
  for (int a = 1; a <= 5; ++a) {
    // a = 2 tests [2][2] and [2][4]; a = 3 tests the centre twice.
    if (!Oznaceno(los[a][a]) || !Oznaceno(los[a][6 - a])) return false;
  }
  return true;
}

// There is no free cell: the centre must be marked too.
bool VzorBingo(const TLos& los) { return ZaplnenaPole(los) == 25; }

bool VzorMozaika(const TLos& los) {
  // The chequer cells next to the corners and the centre, along the short diagonals.
  static constexpr Bunka Sachovnice[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {1, 2}, {2, 3},
                                      {3, 4}, {4, 5}, {4, 1}, {5, 2}, {1, 4}, {2, 5}};
  return VseOznaceno(los, Sachovnice);
}

uint8_t ZaplnenaPole(const TLos& los) {
  uint8_t n = 0;
  for (int c = 1; c <= 5; ++c) {
    for (int r = 1; r <= 5; ++r) {
      if (Oznaceno(los[c][r])) ++n;
    }
  }
  return n;
}

uint8_t StenaKostky(const TLos& los) {
  // The inner block as nine bits, row by row from [2][2]: bit (r-2)*3 + (c-2).
  unsigned blok = 0;
  for (int r = 2; r <= 4; ++r) {
    for (int c = 2; c <= 4; ++c) {
      if (Oznaceno(los[c][r])) blok |= 1u << ((r - 2) * 3 + (c - 2));
    }
  }
  constexpr unsigned S = 1u << 4;                 // centre [3][3]
  constexpr unsigned D1 = (1u << 0) | (1u << 8);  // [2][2] and [4][4]
  constexpr unsigned D2 = (1u << 2) | (1u << 6);  // [4][2] and [2][4]
  // Six is columns 2 and 4 only; the same shape lying along rows 2 and 4 gives 0.
  constexpr unsigned Sloupce = (1u << 0) | (1u << 3) | (1u << 6) | (1u << 2) | (1u << 5) | (1u << 8);
  struct Stena {
    unsigned bunky;
    uint8_t cislo;
  };
  static constexpr Stena Steny[] = {
      {S, 1},           {D1, 2},      {D2, 2},     {S | D1, 3}, {S | D2, 3},
      {D1 | D2, 4},     {D1 | D2 | S, 5}, {Sloupce, 6},
  };
  for (const Stena& s : Steny) {
    // Equality, not a subset test: marks at [2][2], [3][3] and [4][4] give 1 + 16 + 256 = 273,
    // which is S | D1, face 3; marking [3][2] as well adds 2 and no face matches.
    if (blok == s.bunky) return s.cislo;
  }
  return 0;
}

}  // namespace tahlos
