/*
 * Draws two PDF pages with cairo: the eight figures and six die faces with their prizes, and a
 * small grid for each ticket passed in. Both pages split the area below the head into equal boxes
 * with BoxOf. The Place functions turn a box into a MiniCard, the corner and cell size that the
 * drawing then works from. Each sheet sets its page size first and ends with cairo_show_page, so
 * the next one starts on a new page.
 */
#include "cards/sheets.h"

#include <algorithm>
#include <array>

#include "facts/figure_panel.h"
#include "figures/detektory.h"
#include "figures/kostka.h"

namespace tahlos {

namespace {

using namespace draw;

constexpr double kMargin = 15 * kMillimetre;
constexpr double kHeadHeight = 30 * kMillimetre;  // the title and the set's id

// The figures' names as the show's panel writes them, in the order of the
// prize table, then the dice.
constexpr std::array<const char*, 9> kFigureNames = {"JEDNA LINIE",     "CTYRI ROHY",      "DVE LINIE",
                                                     "SLOUPEC",         "CENTROVANY KRIZ", "DIAGONALNI KRIZ",
                                                     "BINGO",           "MOZAIKA",         "HRACI KOSTKA"};

// An amount as the panel writes its prizes: 1.000.000,-
std::string Amount(int32_t money) {
  // A point goes in wherever a multiple of three digits remains: for 250000 that is at i = 3,
  // giving 250.000,-. The test i > 0 keeps a point from leading.
  std::string digits = std::to_string(money), text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  return text + ",-";
}

void Head(cairo_t* cr, PageSize page, const SheetText& text, const std::string& what, const Fonts& f) {
  cairo_set_font_face(cr, f.bold);
  SetColour(cr, kTitle);
  Fitted(cr, page.width / 2, kMargin + 4 * kMillimetre, page.width - 2 * kMargin, 20, text.title);
  cairo_set_font_face(cr, f.regular);
  SetColour(cr, kTicket);
  Fitted(cr, page.width / 2, kMargin + 14 * kMillimetre, page.width - 2 * kMargin, 13, what);
}

// Box k of a grid of columns x rows boxes below the head.
struct Box {
  double x, y, w, h;
};
// k counts from 0 along the rows: with three columns, k = 5 gives column 2 (5 % 3) and row 1 (5 /
// 3).
Box BoxOf(PageSize page, int k, int columns, int rows) {
  const double w = (page.width - 2 * kMargin) / columns, h = (page.height - 2 * kMargin - kHeadHeight) / rows;
  return {kMargin + (k % columns) * w, kMargin + kHeadHeight + (k / columns) * h, w, h};
}

// The icon's cells lit as the panel lights them.
void Icon(cairo_t* cr, const MiniCard& m, std::span<const uint8_t> lit) {
  SetColour(cr, kTicket);
  // Cells count from 1 along the rows, so 7 is the second column of the second row; 0 stands for
  // no cell. The grid is drawn after the fill so that its lines stay on top.
  for (const uint8_t k : lit) {
    if (k == 0) continue;
    cairo_rectangle(cr, m.grid_x + ((k - 1) % 5) * m.cell, m.grid_y + ((k - 1) / 5) * m.cell, m.cell, m.cell);
  }
  cairo_fill(cr);
  SetColour(cr, kGrid);
  Grid(cr, m.grid_x, m.grid_y, m.cell, 1);
}

constexpr int kFigureColumns = 3, kFigureRows = 3;

}  // namespace

// The grid is square, so the tighter limit sets the cell: 60 % of the box's width or 55 % of its
// height. From 0.2 of the height it ends by 0.75, which leaves room for the prize.
MiniCard FigurePlace(PageSize page, int k) {
  const Box b = BoxOf(page, k, kFigureColumns, kFigureRows);
  const double cell = std::min(b.w * 0.6, b.h * 0.55) / 5;
  return {b.x + (b.w - 5 * cell) / 2, b.y + 0.2 * b.h, cell};
}

MiniCard FacePlace(PageSize page, int f) {
  // The faces share the last box in three columns and two rows: face 5 has i = 4, so column 1, row
  // 1.
  const Box b = BoxOf(page, 8, kFigureColumns, kFigureRows);
  const double w = b.w / 3, h = 0.75 * b.h / 2;
  const double cell = std::min(w * 0.7, h * 0.6) / 5;
  const int i = f - 1;
  return {b.x + (i % 3) * w + (w - 5 * cell) / 2, b.y + 0.18 * b.h + (i / 3) * h, cell};
}

void FiguresSheet(cairo_t* cr, PageSize page, const SheetText& text, const Fonts& f) {
  // cairo wants the size set before anything is drawn on the page.
  cairo_pdf_surface_set_size(cairo_get_target(cr), page.width, page.height);
  Head(cr, page, text, "Obrazce a výhry", f);
  for (int k = 0; k < 9; ++k) {
    const Box b = BoxOf(page, k, kFigureColumns, kFigureRows);
    cairo_set_font_face(cr, f.bold);
    SetColour(cr, kTicket);
    Fitted(cr, b.x + b.w / 2, b.y + 0.1 * b.h, b.w * 0.95, 13, kFigureNames[static_cast<size_t>(k)]);
    if (k < 8) {
      const MiniCard m = FigurePlace(page, k);
      Icon(cr, m, facts::kFigurePictures[static_cast<size_t>(k)]);
      cairo_set_font_face(cr, f.bold);
      SetColour(cr, kTitle);
      Fitted(cr, b.x + b.w / 2, m.grid_y + 5 * m.cell + 0.1 * b.h, b.w * 0.95, 13, Amount(Money[k + 1]));
      continue;
    }
    for (int face = 1; face <= 6; ++face) {
      const MiniCard m = FacePlace(page, face);
      Icon(cr, m, std::span(facts::Kost[face - 1], static_cast<size_t>(face)));
      cairo_set_font_face(cr, f.bold);
      SetColour(cr, kTitle);
      Fitted(cr, m.grid_x + 2.5 * m.cell, m.grid_y + 5.8 * m.cell, b.w / 3.2, 9, Amount(face * CenaBodu));
    }
  }
  cairo_show_page(cr);
}

MiniCard MasterPlace(PageSize page, int k) {
  const Box b = BoxOf(page, k - 1, 4, 5);
  // The limit b.h / 7 makes room for the label: 1.3 cells above and five rows take 6.3 of the 7.
  const double cell = std::min(b.w * 0.85 / 5, b.h / 7);
  return {b.x + (b.w - 5 * cell) / 2, b.y + 1.3 * cell, cell};
}

void MasterSheet(cairo_t* cr, PageSize page, const SheetText& text, std::span<const uint8_t> tickets, const Fonts& f) {
  cairo_pdf_surface_set_size(cairo_get_target(cr), page.width, page.height);
  Head(cr, page, text, "Sada " + text.set + ": všechny losy", f);
  const int count = static_cast<int>(tickets.size() / 25);
  for (int k = 1; k <= count; ++k) {
    const MiniCard m = MasterPlace(page, k);
    cairo_set_font_face(cr, f.bold);
    SetColour(cr, kTicket);
    Fitted(cr, m.grid_x + 2.5 * m.cell, m.grid_y - 0.6 * m.cell, 5 * m.cell, 0.55 * m.cell, "Los " + std::to_string(k));
    SetColour(cr, kGrid);
    Grid(cr, m.grid_x, m.grid_y, m.cell, 0.6);
    SetColour(cr, kNumbers);
    cairo_set_font_size(cr, 0.42 * m.cell);
    // Tickets are stored column by column: ticket 2, column 3, row 4 is byte 25 + 10 + 3 = 38.
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c)
        Centred(cr, m.grid_x + (c - 0.5) * m.cell, m.grid_y + (r - 0.5) * m.cell,
                std::to_string(tickets[static_cast<size_t>(25 * (k - 1) + 5 * (c - 1) + (r - 1))]));
  }
  cairo_show_page(cr);
}

}  // namespace tahlos
