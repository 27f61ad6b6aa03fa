// The kernel's fonts: font 0, an 8x8 bitmap of all 256 bytes of code page
// 852, and three stroked faces (Hershey outlines). The tables are generated at
// build time (tools/fontgen). This header also lays out a text in pixels, so
// the renderer and the tests measure and draw the very same strokes.
#pragma once

#include <cstdint>
#include <string_view>

namespace tahlos::font {

// Rows top to bottom, the most significant bit leftmost.
extern const uint8_t kBitmap8x8[256][8];

constexpr int8_t kPenUp = -128;  // in a point list: lift the pen

// One glyph in font units: the advance runs from left to right; the ink
// extent is precomputed for placing accents.
struct StrokeGlyph {
  int8_t left, right;
  int8_t ink_x1, ink_x2, ink_y1, ink_y2;
  uint16_t first, count;  // its points, pairs (x, y) in the face's list
};

struct StrokeFace {
  const char* name;
  const StrokeGlyph* glyphs;  // ASCII 32..127
  const int8_t* points;
  int glyph_count;  // 96, or 0 when the face had no data
  int cap_top, baseline, x_top;
};

extern const StrokeFace kSmallFace;    // font 2
extern const StrokeFace kComplexFace;  // font 8
extern const StrokeFace kScriptFace;   // font 7

// The face of a stroked font number, or nullptr when the font has no data.
const StrokeFace* FaceOf(int font);

// What a stroked font draws for one byte of code page 852: an ASCII base
// glyph (0 = nothing) and an accent placed on it.
enum class Accent : uint8_t {
  None, Acute, Caron, Ring, Umlaut, Ogonek, Cedilla, DoubleAcute, Dot, Breve,
  Circumflex, Stroke,
};
struct Composed {
  char base;
  Accent accent;
};
Composed Compose(uint8_t byte);

// A text style resolved to what is drawn: font 0 at size `bitmap_size`, or a
// stroked face at `scale` hundredths of a pixel per font unit. A size may set
// the face more loosely or more tightly than its glyphs' margins: `tracking`
// font units after every letter and sign, `word_space` more after a blank,
// and figures at `figure_scale` hundredths across (their height stays).
struct Style {
  const StrokeFace* face = nullptr;
  int bitmap_size = 1;
  int scale = 100;
  int figure_scale = 100;
  int tracking = 0;
  int word_space = 0;
};
// Font numbers and sizes as callers pass them; a stroked font without data
// becomes font 0 at size 1.
Style Resolve(int font, int size);
// Hundredths of a pixel per font unit for a stroked size (0 = the default).
int StrokeScale(int font, int size);

int Width(const Style& style, std::string_view text);
int Height(const Style& style);

// Receives the pixels of a text laid out with its box's top-left at (x, y):
// thin line segments for stroked faces, single pixels or n x n blocks for
// font 0.
class Pen {
 public:
  virtual ~Pen() = default;
  virtual void Segment(int x1, int y1, int x2, int y2) = 0;
  virtual void Block(int x, int y, int n) = 0;
};
void Draw(const Style& style, int x, int y, std::string_view text, Pen& pen);

}  // namespace tahlos::font
