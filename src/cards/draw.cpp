/*
 * Finds the two font faces through fontconfig and offers the small drawing steps the pages share.
 * Fonts owns the faces once Load has run. The text helpers draw with the face and colour already
 * set on the context; Centred also relies on the current font size, while Fitted sets its own and
 * leaves it changed.
 */
#include "cards/draw.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include "platform/kernel/graph.h"

namespace tahlos::draw {

namespace {

cairo_font_face_t* DejaVu(const char* style, std::string* error) {
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(style));
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* got = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);
  // FcFontMatch offers the nearest font when the wanted one is missing, so the family it found is
  // compared by name. That string belongs to the pattern and is read before the pattern is freed.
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

}  // namespace

void SetColour(cairo_t* cr, int ega) {
  const Rgb c = Kernel::EgaToRgb(ega);
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

Fonts::~Fonts() {
  if (regular != nullptr) cairo_font_face_destroy(regular);
  if (bold != nullptr) cairo_font_face_destroy(bold);
}

bool Fonts::Load(std::string* error) {
  regular = DejaVu("DejaVu Sans", error);
  if (regular == nullptr) return false;
  bold = DejaVu("DejaVu Sans:bold", error);
  return bold != nullptr;
}

void Centred(cairo_t* cr, double x, double y, std::string_view text) {
  const std::string s(text);
  cairo_text_extents_t e, digit;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_text_extents(cr, "0", &digit);
  // The y bearing is negative above the baseline: for digits 8 high with bearing -8 the baseline
  // lands at y - 4 + 8, 4 below the centre.
  cairo_move_to(cr, x - e.x_advance / 2, y - digit.height / 2 - digit.y_bearing);
  cairo_show_text(cr, s.c_str());
}

void Fitted(cairo_t* cr, double x, double y, double width, double size, std::string_view text) {
  cairo_set_font_size(cr, size);
  const std::string s(text);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Text 300 wide at size 20 goes down to size 13.3 for a width of 200.
  if (e.x_advance > width) cairo_set_font_size(cr, size * width / e.x_advance);
  Centred(cr, x, y, text);
}

void Grid(cairo_t* cr, double x, double y, double cell, double line_width) {
  cairo_set_line_width(cr, line_width);
  cairo_rectangle(cr, x, y, 5 * cell, 5 * cell);
  for (int a = 1; a <= 4; ++a) {
    cairo_move_to(cr, x + a * cell, y);
    cairo_line_to(cr, x + a * cell, y + 5 * cell);
    cairo_move_to(cr, x, y + a * cell);
    cairo_line_to(cr, x + 5 * cell, y + a * cell);
  }
  cairo_stroke(cr);
}

}  // namespace tahlos::draw
