// The pages a caller uses beside the cards: the sheet of the nine figures
// with their pictures (the figure panel's, facts/figure_panel.h) and prizes,
// and the master sheet with every ticket of the set small on one page.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>

#include "cards/draw.h"
#include "cards/layout.h"

namespace tahlos {

struct SheetText {
  std::string title;
  std::string set;
};

void FiguresSheet(cairo_t* cr, PageSize page, const SheetText& text, const draw::Fonts& fonts);

// tickets: 25 bytes each, in the tickets file's layout.
void MasterSheet(cairo_t* cr, PageSize page, const SheetText& text, std::span<const uint8_t> tickets,
                 const draw::Fonts& fonts);

// Where the master sheet puts ticket k's grid (k 1..20): its top-left
// corner and its cell.
struct MiniCard {
  double grid_x, grid_y, cell;
};
MiniCard MasterPlace(PageSize page, int k);

// The grid of figure k (0..7, in the order of the prize table) on the sheet
// of figures, and the grid of the die's face f (1..6).
MiniCard FigurePlace(PageSize page, int k);
MiniCard FacePlace(PageSize page, int f);

}  // namespace tahlos
