// What the cards' pages draw with: DejaVu Sans, the show's colours as they
// print, texts centred or fitted to a width, a 5 x 5 grid.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace tahlos::draw {

// The show's colours (EGA colour numbers), chosen where they stand on white
// paper at a contrast of at least 4.5:1, as text and thin lines need.
inline constexpr int kNumbers = 0;   // black, as on the balls
inline constexpr int kTitle = 4;     // red
inline constexpr int kTicket = 1;    // blue
inline constexpr int kGrid = 56;     // dark grey
inline constexpr int kLetters = 20;  // brown: the letters on the balls and their ring
inline constexpr int kBall = 62;     // yellow
inline constexpr int kBallEdge = 38; // orange
inline constexpr int kMarks = 0;     // the cut marks and the QR codes

void SetColour(cairo_t* cr, int ega);

// DejaVu Sans of Debian's fonts-dejavu-core, through fontconfig; a family
// fontconfig would offer in its place is refused, so every card looks the
// same on every machine.
struct Fonts {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  Fonts() = default;
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  bool Load(std::string* error);
};

// Centred on (x, y): across by the text's advance, up and down by the height
// of a digit, so the texts of one row share their baseline.
void Centred(cairo_t* cr, double x, double y, std::string_view text);
// The same at font size `size`, set smaller where the text is wider than `width`.
void Fitted(cairo_t* cr, double x, double y, double width, double size, std::string_view text);

// A 5 x 5 grid of cells of side `cell` from (x, y), in the current colour.
void Grid(cairo_t* cr, double x, double y, double cell, double line_width);

}  // namespace tahlos::draw
