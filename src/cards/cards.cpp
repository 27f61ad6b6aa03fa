/*
 * Turns tickets into a PDF held in memory. CardsPdf loads the fonts, takes the set's id and opens
 * a cairo surface whose output Append gathers in a byte vector. DrawCards then walks the tickets
 * 25 bytes at a time, finds each card's slot and has the card, its QR code and the page's cut
 * marks drawn. The optional sheets follow on the same context, and the finished bytes pass through
 * PrintAtActualSize. A failed QR code stops the drawing at once, while cairo's own errors stay in
 * its objects until the end.
 */
#include "cards/cards.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <qrencode.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "cards/draw.h"
#include "cards/layout.h"
#include "cards/pdf_finish.h"
#include "cards/sheets.h"
#include "proof/card_proof.h"

namespace tahlos {

namespace {

using namespace draw;

constexpr std::string_view kLetterNames = "BINGO";
constexpr double kPi = 3.14159265358979;

struct Card {
  int ticket;
  std::span<const uint8_t> cells;
  std::string set;
  std::string url;  // empty: no QR code
};

// The five letters, each on a ball as the show draws them.
void Header(cairo_t* cr, const CardLayout& l, const Fonts& f) {
  const double radius = 0.32 * l.cell;
  cairo_set_font_face(cr, f.bold);
  cairo_set_font_size(cr, 0.38 * l.cell);
  for (int c = 1; c <= 5; ++c) {
    const double x = l.CellX(c);
    // The letter drawn on the ball before leaves a current point behind; without a new sub-path a
    // line would join it to this arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, l.header_y, radius, 0, 2 * kPi);
    SetColour(cr, kBall);
    cairo_fill_preserve(cr);
    SetColour(cr, kBallEdge);
    cairo_set_line_width(cr, 0.04 * l.cell);
    cairo_stroke(cr);
    cairo_arc(cr, x, l.header_y, radius + 0.04 * l.cell, 0, 2 * kPi);
    SetColour(cr, kLetters);
    cairo_set_line_width(cr, 0.025 * l.cell);
    cairo_stroke(cr);
    Centred(cr, x, l.header_y, kLetterNames.substr(static_cast<size_t>(c - 1), 1));
  }
}

// The card's URL as a QR code, its modules black squares on the paper's white
// (the white border the code needs is the paper around it).
bool Qr(cairo_t* cr, const CardLayout& l, const std::string& url, std::string* error) {
  // Version 0 lets the library pick the smallest code that holds the URL; the result is null when
  // it cannot make one.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString(url.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                       QRcode_free);
  if (code == nullptr) {
    *error = "Cannot make the QR code of " + url;
    return false;
  }
  constexpr int kQuiet = 2;  // modules of white around the code, inside its square
  // A code 25 modules wide gets modules of 1/29 of the square's side.
  const double module = l.qr_size / (code->width + 2 * kQuiet);
  SetColour(cr, kMarks);
  // Only the lowest bit of a module's byte says black; the other bits are the library's own marks.
  // The squares collect in one path, filled once.
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1)
        cairo_rectangle(cr, l.qr_x + (x + kQuiet) * module, l.qr_y + (y + kQuiet) * module, module, module);
  cairo_fill(cr);
  return true;
}

// The head's texts in their column; the numbers row by row, so a reader of
// the text gets them as the card shows them.
void DrawCard(cairo_t* cr, const CardLayout& l, const Card& card, const CardsOptions& o, const Fonts& f) {
  cairo_set_font_face(cr, f.bold);
  SetColour(cr, kTitle);
  if (!o.title.empty()) Fitted(cr, l.TextCentre(), l.title_y, l.text_width, 0.42 * l.cell, o.title);
  cairo_set_font_face(cr, f.regular);
  SetColour(cr, kTicket);
  if (!o.subtitle.empty()) Fitted(cr, l.TextCentre(), l.subtitle_y, l.text_width, 0.28 * l.cell, o.subtitle);
  cairo_set_font_face(cr, f.bold);
  Fitted(cr, l.TextCentre(), l.number_y, l.text_width, 0.7 * l.cell, "Los " + std::to_string(card.ticket));
  cairo_set_font_face(cr, f.regular);
  SetColour(cr, kGrid);
  Fitted(cr, l.TextCentre(), l.set_y, l.text_width, 0.24 * l.cell, "Sada " + card.set);
  Header(cr, l, f);
  SetColour(cr, kGrid);
  Grid(cr, l.grid_x, l.grid_y, l.cell, o.large ? 2 : 1.2);
  SetColour(cr, kNumbers);
  cairo_set_font_face(cr, f.bold);
  cairo_set_font_size(cr, (o.large ? 0.44 : 0.38) * l.cell);  // 100 still clear of its cell's lines
  // The cells are stored column by column but drawn row by row: row 2 of column 3 is cell 5 * 2 +
  // 1 = 11.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c)
      Centred(cr, l.CellX(c), l.CellY(r), std::to_string(card.cells[static_cast<size_t>(5 * (c - 1) + (r - 1))]));
  cairo_set_font_face(cr, f.regular);
  cairo_set_font_size(cr, 0.3 * l.cell);
  SetColour(cr, kTicket);
  cairo_move_to(cr, l.grid_x, l.name_y);
  cairo_show_text(cr, "Jméno:");
  double x, y;
  // Showing the text moved the current point to its end, so the line for the name starts after the
  // word whatever its width.
  cairo_get_current_point(cr, &x, &y);
  SetColour(cr, kGrid);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x + 0.15 * l.cell, l.name_y + 1);
  cairo_line_to(cr, l.grid_x + 5 * l.cell, l.name_y + 1);
  cairo_stroke(cr);
}

// On every cut line from kCutMarkFrom to kCutMarkTo at both of the paper's
// edges, and a cross where two cut lines meet.
void CutMarks(cairo_t* cr, const Sheet& sheet) {
  const PageSize p = sheet.page;
  SetColour(cr, kMarks);
  cairo_set_line_width(cr, 0.5);
  auto tick = [cr](double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
  };
  for (int k = 1; k < sheet.columns; ++k) {
    const double x = k * p.width / sheet.columns;
    tick(x, kCutMarkFrom, x, kCutMarkTo);
    tick(x, p.height - kCutMarkFrom, x, p.height - kCutMarkTo);
  }
  for (int k = 1; k < sheet.rows; ++k) {
    const double y = k * p.height / sheet.rows;
    tick(kCutMarkFrom, y, kCutMarkTo, y);
    tick(p.width - kCutMarkFrom, y, p.width - kCutMarkTo, y);
    // The arms of 4 mm stay inside the 8 mm the layout keeps free on each side of a cut line.
    for (int j = 1; j < sheet.columns; ++j) {
      const double x = j * p.width / sheet.columns;
      tick(x - kCutMarkArm, y, x + kCutMarkArm, y);
      tick(x, y - kCutMarkArm, x, y + kCutMarkArm);
    }
  }
  cairo_stroke(cr);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

bool DrawCards(cairo_t* cr, std::span<const uint8_t> tickets, const std::string& set, const CardsOptions& o,
               const Fonts& fonts, std::string* error) {
  const Sheet sheet = SheetOf(o.paper, o.per_page);
  cairo_pdf_surface_set_size(cairo_get_target(cr), sheet.page.width, sheet.page.height);
  const int count = static_cast<int>(tickets.size() / 25);
  for (int i = 0; i < count; ++i) {
    const int place = i % sheet.PerPage();
    if (place == 0) CutMarks(cr, sheet);
    const std::span<const uint8_t> cells = tickets.subspan(static_cast<size_t>(25 * i), 25);
    // The number is the ticket's place in the span, so the span has to start at ticket 1.
    const Card card{i + 1, cells, set, o.web_url.empty() ? "" : CardUrl(o.web_url, set, i + 1, cells)};
    const CardLayout l = LayoutOf(sheet, place, !card.url.empty());
    DrawCard(cr, l, card, o, fonts);
    if (!card.url.empty() && !Qr(cr, l, card.url, error)) return false;
    // Ends a page at its last slot or at the last card: five cards at four a page end pages after
    // the fourth and the fifth.
    if (place == sheet.PerPage() - 1 || i == count - 1) cairo_show_page(cr);
  }
  return true;
}

}  // namespace

void ReleaseFonts() {
  // Cairo goes first, because its caches can still hold fontconfig objects that FcFini needs
  // released. No cairo object may be alive here, so call this only after CardsPdf has returned.
  cairo_debug_reset_static_data();
  FcFini();
}

std::vector<uint8_t> CardsPdf(std::span<const uint8_t> tickets, std::span<const uint8_t> set_tickets,
                              const CardsOptions& o, std::string* error) {
  Fonts fonts;
  if (!fonts.Load(error)) return {};
  // Taken from the whole set, so the id is the same however few of its tickets are printed.
  const std::string set = SetIdOf(set_tickets);
  const PageSize first = SheetOf(o.paper, o.per_page).page;
  // Declared before the surface and so destroyed after it, since the surface writes into it until
  // it is finished.
  std::vector<uint8_t> pdf;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_pdf_surface_create_for_stream(Append, &pdf, first.width, first.height), cairo_surface_destroy);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, o.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tahlos-cards");
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  bool drawn = DrawCards(cr.get(), tickets, set, o, fonts, error);
  const SheetText text{o.title, set};
  if (drawn && o.figures) FiguresSheet(cr.get(), SizeOf(o.paper), text, fonts);
  if (drawn && o.master) MasterSheet(cr.get(), SizeOf(o.paper), text, set_tickets, fonts);
  // Read before the context is released, as its status goes with it.
  const cairo_status_t status = cairo_status(cr.get());
  cr.reset();
  // Cairo writes the rest of the PDF here; before this the bytes are incomplete.
  cairo_surface_finish(surface.get());
  const cairo_status_t written = status != CAIRO_STATUS_SUCCESS ? status : cairo_surface_status(surface.get());
  // Qr has already set the error, and cairo's status must not replace it.
  if (!drawn) return {};
  if (written != CAIRO_STATUS_SUCCESS) {
    *error = std::string("Cannot make the cards: ") + cairo_status_to_string(written);
    return {};
  }
  return PrintAtActualSize(pdf, error);
}

}  // namespace tahlos
