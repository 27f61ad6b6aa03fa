// The cell patterns of the winning figures, as predicates over one ticket.
// Cells are [column 1..5 = B..O][row 1..5]; a cell counts once its number
// has been drawn.
#pragma once

#include <cstdint>

#include "base/globals.h"

namespace tahlos {

inline bool Oznaceno(uint8_t bunka) { return bunka > Pricti; }

bool PlnaRada(const TLos& los, int r);
bool PlnySloupec(const TLos& los, int c);

bool VzorLinie1(const TLos& los);    // any complete row
bool VzorRohy(const TLos& los);      // the four corners
bool VzorLinie2(const TLos& los);    // the first and the last row
bool VzorSloupec(const TLos& los);   // any complete column
bool VzorCenKriz(const TLos& los);   // middle row and middle column
bool VzorDiaKriz(const TLos& los);   // both diagonals
bool VzorBingo(const TLos& los);     // all 25 cells
bool VzorMozaika(const TLos& los);   // the twelve cells with c + r odd

uint8_t ZaplnenaPole(const TLos& los);  // marked cells, 0..25

// The dice face that the inner block (columns 2..4, rows 2..4) shows: 1..6,
// or 0 when its marked cells form no face.
uint8_t StenaKostky(const TLos& los);

}  // namespace tahlos
