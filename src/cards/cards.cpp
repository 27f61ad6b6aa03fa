#include "cards/cards.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/kernel/graph.h"

namespace tahlos {

namespace {

constexpr double kMillimetre = 72 / 25.4;
constexpr double kMargin = 10 * kMillimetre;  // between a card and the cut lines or the page's edge

// The card's rows from the top, in cells: the title, the ticket's number, the
// header, the grid, a gap and the name line.
constexpr double kTitleRows = 0.6, kNumberRows = 0.9, kHeaderRows = 0.8, kGapRows = 0.5, kNameRows = 0.6;
constexpr double kCardRows = kTitleRows + kNumberRows + kHeaderRows + 5 + kGapRows + kNameRows;

// The show's colours as its screen shows them (palette entries with the
// colour numbers they hold during the game). The ticket view writes its
// numbers in white on black; on paper they are black, as on the balls.
constexpr int kNumbers = 0;      // black: the numbers on the balls
constexpr int kLetters = 20;     // entry 6, brown: the letters on the balls and their ring
constexpr int kBall = 62;        // entry 14, yellow: the ball
constexpr int kBallEdge = 38;    // entry 8, orange: the ball's outline
constexpr int kGrid = 7;         // entry 7, light grey: the ticket view's grid
constexpr int kTitle = 60;       // entry 12, light red: the prizes
constexpr int kTicket = 8;       // entry 13, dark blue
constexpr int kCutMarks = 0;

constexpr std::string_view kLetterNames = "BINGO";

void SetColour(cairo_t* cr, int ega) {
  const Rgb c = Kernel::EgaToRgb(ega);
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

struct FontFaces {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  ~FontFaces() {
    if (regular != nullptr) cairo_font_face_destroy(regular);
    if (bold != nullptr) cairo_font_face_destroy(bold);
  }
};

// DejaVu Sans of Debian's fonts-dejavu-core, through fontconfig; another
// family that fontconfig would offer in its place is refused, so every card
// looks the same on every machine.
cairo_font_face_t* DejaVu(const char* style, std::string* error) {
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(style));
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* got = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);
  FcChar8* family = nullptr;
  if (got == nullptr || FcPatternGetString(got, FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string_view(reinterpret_cast<const char*>(family)) != "DejaVu Sans") {
    if (got != nullptr) FcPatternDestroy(got);
    *error = std::string("The font ") + style + " is not installed (Debian package fonts-dejavu-core)";
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(got);
  FcPatternDestroy(got);
  return face;
}

// Centred on (x, y): across by the text's advance, up and down by the height
// of a digit, so the texts of one row share their baseline.
void Centred(cairo_t* cr, double x, double y, std::string_view text) {
  const std::string s(text);
  cairo_text_extents_t e, digit;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_text_extents(cr, "0", &digit);
  cairo_move_to(cr, x - e.x_advance / 2, y - digit.height / 2 - digit.y_bearing);
  cairo_show_text(cr, s.c_str());
}

// The ticket view's grid: the outline and the four lines each way.
void Grid(cairo_t* cr, const CardLayout& l) {
  SetColour(cr, kGrid);
  cairo_set_line_width(cr, 1.5);
  cairo_rectangle(cr, l.grid_x, l.grid_y, 5 * l.cell, 5 * l.cell);
  for (int a = 1; a <= 4; ++a) {
    cairo_move_to(cr, l.grid_x + a * l.cell, l.grid_y);
    cairo_line_to(cr, l.grid_x + a * l.cell, l.grid_y + 5 * l.cell);
    cairo_move_to(cr, l.grid_x, l.grid_y + a * l.cell);
    cairo_line_to(cr, l.grid_x + 5 * l.cell, l.grid_y + a * l.cell);
  }
  cairo_stroke(cr);
}

// The five letters, each on a ball as the show draws them.
void Header(cairo_t* cr, const CardLayout& l, const FontFaces& f) {
  const double radius = 0.32 * l.cell;
  cairo_set_font_face(cr, f.bold);
  cairo_set_font_size(cr, 0.38 * l.cell);
  for (int c = 1; c <= 5; ++c) {
    const double x = l.CellX(c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, l.header_y, radius, 0, 2 * 3.14159265358979);
    SetColour(cr, kBall);
    cairo_fill_preserve(cr);
    SetColour(cr, kBallEdge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_arc(cr, x, l.header_y, radius + 1.5, 0, 2 * 3.14159265358979);
    SetColour(cr, kLetters);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Centred(cr, x, l.header_y, kLetterNames.substr(static_cast<size_t>(c - 1), 1));
  }
}

// One card; the numbers row by row, so a reader of the text gets them as
// the card shows them.
void Card(cairo_t* cr, const CardLayout& l, int ticket, std::span<const uint8_t> cells, const FontFaces& f) {
  cairo_set_font_face(cr, f.bold);
  SetColour(cr, kTitle);
  cairo_set_font_size(cr, 0.42 * l.cell);
  Centred(cr, l.centre_x, l.title_y, "VORKAN BINGO");
  SetColour(cr, kTicket);
  cairo_set_font_size(cr, 0.7 * l.cell);
  Centred(cr, l.centre_x, l.number_y, "Los " + std::to_string(ticket));
  Header(cr, l, f);
  Grid(cr, l);
  SetColour(cr, kNumbers);
  cairo_set_font_face(cr, f.bold);
  cairo_set_font_size(cr, 0.38 * l.cell);  // 100 still clear of its cell's lines
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c)
      Centred(cr, l.CellX(c), l.CellY(r), std::to_string(cells[static_cast<size_t>(5 * (c - 1) + (r - 1))]));
  cairo_set_font_face(cr, f.regular);
  cairo_set_font_size(cr, 0.3 * l.cell);
  SetColour(cr, kTicket);
  cairo_move_to(cr, l.grid_x, l.name_y);
  cairo_show_text(cr, "Jmeno:");
  double x, y;
  cairo_get_current_point(cr, &x, &y);
  SetColour(cr, kGrid);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x + 0.15 * l.cell, l.name_y + 1);
  cairo_line_to(cr, l.grid_x + 5 * l.cell, l.name_y + 1);
  cairo_stroke(cr);
}

void CutMarks(cairo_t* cr, PageSize page) {
  const double mx = page.width / 2, my = page.height / 2;
  const double arm = kCutMarkTo - kCutMarkFrom;
  SetColour(cr, kCutMarks);
  cairo_set_line_width(cr, 0.5);
  const double ticks[][4] = {
      {mx, kCutMarkFrom, mx, kCutMarkTo},
      {mx, page.height - kCutMarkFrom, mx, page.height - kCutMarkTo},
      {kCutMarkFrom, my, kCutMarkTo, my},
      {page.width - kCutMarkFrom, my, page.width - kCutMarkTo, my},
      {mx - arm, my, mx + arm, my},
      {mx, my - arm, mx, my + arm},
  };
  for (const auto& t : ticks) {
    cairo_move_to(cr, t[0], t[1]);
    cairo_line_to(cr, t[2], t[3]);
  }
  cairo_stroke(cr);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PageSize SizeOf(Paper paper) {
  if (paper == Paper::kLetter) return {8.5 * 72, 11 * 72};
  return {210 * kMillimetre, 297 * kMillimetre};
}

CardLayout LayoutOf(PageSize page, int place) {
  const double left = (place % 2) * page.width / 2 + kMargin;
  const double top = (place / 2) * page.height / 2 + kMargin;
  const double width = page.width / 2 - 2 * kMargin;
  const double height = page.height / 2 - 2 * kMargin;
  CardLayout l;
  l.cell = std::min(width / 5, height / kCardRows);
  l.centre_x = left + width / 2;
  l.grid_x = l.centre_x - 2.5 * l.cell;
  const double card_top = top + (height - kCardRows * l.cell) / 2;
  l.title_y = card_top + l.cell * kTitleRows / 2;
  l.number_y = card_top + l.cell * (kTitleRows + kNumberRows / 2);
  l.header_y = card_top + l.cell * (kTitleRows + kNumberRows + kHeaderRows / 2);
  l.grid_y = card_top + l.cell * (kTitleRows + kNumberRows + kHeaderRows);
  l.name_y = l.grid_y + l.cell * (5 + kGapRows + kNameRows * 0.7);
  return l;
}

void ReleaseFonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

std::vector<uint8_t> CardsPdf(std::span<const uint8_t> tickets, Paper paper, std::string* error) {
  FontFaces fonts;
  fonts.regular = DejaVu("DejaVu Sans", error);
  if (fonts.regular == nullptr) return {};
  fonts.bold = DejaVu("DejaVu Sans:bold", error);
  if (fonts.bold == nullptr) return {};

  const PageSize page = SizeOf(paper);
  std::vector<uint8_t> pdf;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_pdf_surface_create_for_stream(Append, &pdf, page.width, page.height), cairo_surface_destroy);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "VORKAN BINGO");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "tahlos-cards");
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  const int count = static_cast<int>(tickets.size() / 25);
  for (int i = 0; i < count; ++i) {
    const int place = i % kCardsPerPage;
    if (place == 0) CutMarks(cr.get(), page);
    Card(cr.get(), LayoutOf(page, place), i + 1, tickets.subspan(static_cast<size_t>(25 * i), 25), fonts);
    if (place == kCardsPerPage - 1 || i == count - 1) cairo_show_page(cr.get());
  }
  const cairo_status_t drawn = cairo_status(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t written = cairo_surface_status(surface.get());
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : written;
  if (status != CAIRO_STATUS_SUCCESS) {
    *error = std::string("Cannot make the cards: ") + cairo_status_to_string(status);
    return {};
  }
  return pdf;
}

}  // namespace tahlos
