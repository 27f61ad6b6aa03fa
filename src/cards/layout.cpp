#include "cards/layout.h"

#include <algorithm>

namespace tahlos {

namespace {

constexpr double kPageMargin = 12 * kMillimetre;  // between the paper's edge and a card
constexpr double kCutMargin = 8 * kMillimetre;    // between a cut line and a card

// The card's rows from the top, in cells: the head (title, subtitle, the
// ticket's number, the set), the header, the grid, a gap and the name line.
constexpr double kTitleRows = 0.55, kSubtitleRows = 0.4, kNumberRows = 0.85, kSetRows = 0.4;
constexpr double kHeadRows = kTitleRows + kSubtitleRows + kNumberRows + kSetRows;
constexpr double kHeaderRows = 0.8, kGapRows = 0.35, kNameRows = 0.6;
constexpr double kCardRows = kHeadRows + kHeaderRows + 5 + kGapRows + kNameRows;

}  // namespace

PageSize SizeOf(Paper paper) {
  if (paper == Paper::kLetter) return {8.5 * 72, 11 * 72};
  return {210 * kMillimetre, 297 * kMillimetre};
}

Sheet SheetOf(Paper paper, int per_page) {
  const PageSize upright = SizeOf(paper);
  const PageSize turned{upright.height, upright.width};
  switch (per_page) {
    case 2: return {turned, 2, 1};
    case 4: return {upright, 2, 2};
    case 6: return {turned, 3, 2};
    default: return {upright, 1, 1};
  }
}

CardLayout LayoutOf(const Sheet& sheet, int place, bool with_qr) {
  const double slot_w = sheet.page.width / sheet.columns, slot_h = sheet.page.height / sheet.rows;
  const int column = place % sheet.columns, row = place / sheet.columns;
  // A slot's side on the paper's edge keeps the page's margin, one on a cut line the cut's.
  const double left = column * slot_w + (column == 0 ? kPageMargin : kCutMargin);
  const double right = (column + 1) * slot_w - (column == sheet.columns - 1 ? kPageMargin : kCutMargin);
  const double top = row * slot_h + (row == 0 ? kPageMargin : kCutMargin);
  const double bottom = (row + 1) * slot_h - (row == sheet.rows - 1 ? kPageMargin : kCutMargin);
  CardLayout l;
  l.cell = std::min((right - left) / 5, (bottom - top) / kCardRows);
  l.grid_x = (left + right) / 2 - 2.5 * l.cell;
  const double card_top = top + (bottom - top - kCardRows * l.cell) / 2;
  const double head = kHeadRows * l.cell;
  l.qr_size = with_qr ? head - 0.1 * l.cell : 0;
  l.qr_x = l.grid_x + 5 * l.cell - l.qr_size;
  l.qr_y = card_top + 0.05 * l.cell;
  l.text_x = l.grid_x;
  l.text_width = 5 * l.cell - (with_qr ? l.qr_size + 0.15 * l.cell : 0);
  l.title_y = card_top + l.cell * kTitleRows / 2;
  l.subtitle_y = card_top + l.cell * (kTitleRows + kSubtitleRows / 2);
  l.number_y = card_top + l.cell * (kTitleRows + kSubtitleRows + kNumberRows / 2);
  l.set_y = card_top + l.cell * (kHeadRows - kSetRows / 2);
  l.header_y = card_top + l.cell * (kHeadRows + kHeaderRows / 2);
  l.grid_y = card_top + l.cell * (kHeadRows + kHeaderRows);
  l.name_y = l.grid_y + l.cell * (5 + kGapRows + kNameRows * 0.7);
  return l;
}

}  // namespace tahlos
