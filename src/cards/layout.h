// Where everything stands on the cards' pages, in PostScript points (1/72
// inch) from a page's top-left corner. A page holds 1, 2, 4 or 6 cards in
// slots of equal size: 1 and 4 on the page upright, 2 and 6 on it turned
// (landscape), so each card stands upright in its slot. The slots are cut
// apart along the lines between them; the cut marks sit on those lines in
// the page's margins and where they cross.
#pragma once

#include "platform/runtime/settings.h"

namespace tahlos {

inline constexpr double kMillimetre = 72 / 25.4;

struct PageSize {
  double width;
  double height;
};
PageSize SizeOf(Paper paper);  // upright

struct Sheet {
  PageSize page;   // as printed: turned for 2 and 6 cards a page
  int columns = 1;
  int rows = 1;
  int PerPage() const { return columns * rows; }
};
// per_page is 1, 2, 4 or 6.
Sheet SheetOf(Paper paper, int per_page);

// The cut marks run along the cut lines from this far from the paper's edge
// (clear of a printer's unprintable border) to kCutMarkTo.
inline constexpr double kCutMarkFrom = 11 * kMillimetre;
inline constexpr double kCutMarkTo = 17 * kMillimetre;
// And where cut lines cross, this far each way.
inline constexpr double kCutMarkArm = 4 * kMillimetre;

// The parts of the card in slot `place` (0 .. per page - 1, row by row).
struct CardLayout {
  double cell;                   // side of one cell of the grid
  double grid_x, grid_y;         // top-left corner of the 5 x 5 grid
  double text_x, text_width;     // the column of the head's texts (left of the QR code)
  double title_y, subtitle_y;    // centre lines of the title and the subtitle
  double number_y, set_y;        // of "Los N" and of the set's id
  double header_y;               // of the B I N G O header
  double name_y;                 // the line the player writes the name on
  double qr_x, qr_y, qr_size;    // the QR code's square (qr_size 0: none)
  double CellX(int c) const { return grid_x + cell * (c - 0.5); }  // column c 1..5
  double CellY(int r) const { return grid_y + cell * (r - 0.5); }  // row r 1..5
  double TextCentre() const { return text_x + text_width / 2; }
};
CardLayout LayoutOf(const Sheet& sheet, int place, bool with_qr);

// The smallest cell a large-print card (--large) has.
inline constexpr double kLargeCell = 25 * kMillimetre;

}  // namespace tahlos
