// The cards players hold: the tickets as a PDF to print, four cards a page
// with cut marks. Each card has the show's title, the ticket's number, the
// B I N G O header and the ticket's 25 numbers in a 5 x 5 grid placed as the
// show's ticket view places them (column = letter, row 1 at the top), and a
// line for the player's name. The text is real text, so a PDF reader can
// search it and pdftotext reads it back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/settings.h"

namespace tahlos {

// PostScript points (1/72 inch).
struct PageSize {
  double width;
  double height;
};
PageSize SizeOf(Paper paper);

constexpr int kCardsPerPage = 4;

// Where the parts of card `place` (0..3: top left, top right, bottom left,
// bottom right) lie on its page, in points from the page's top-left corner.
struct CardLayout {
  double grid_x, grid_y;  // top-left corner of the 5 x 5 grid
  double cell;            // side of one cell
  double title_y;         // centre line of "VORKAN BINGO"
  double number_y;        // centre line of "Los N"
  double header_y;        // centre line of the B I N G O header
  double name_y;          // the line the player writes the name on
  double centre_x;        // the card's middle
  // The centre of the cell of column c (1..5, B..O) and row r (1..5).
  double CellX(int c) const { return grid_x + cell * (c - 0.5); }
  double CellY(int r) const { return grid_y + cell * (r - 0.5); }
};
CardLayout LayoutOf(PageSize page, int place);

// The cut lines run across the page through its middle, both ways; the cut
// marks sit on them in the page's margins and where they cross.
constexpr double kCutMarkFrom = 14;  // points from a page edge (inside a printer's unprintable strip is lost)
constexpr double kCutMarkTo = 26;

// The PDF of the tickets (25 bytes each, in the tickets file's layout: column
// B's five rows first). On failure the result is empty and error says why in
// one line.
std::vector<uint8_t> CardsPdf(std::span<const uint8_t> tickets, Paper paper, std::string* error);

// Frees what cairo and fontconfig keep for the whole run (before the program
// ends, so a leak check sees only real leaks).
void ReleaseFonts();

}  // namespace tahlos
