#include "platform/kernel/font.h"

#include <algorithm>
#include <array>

namespace tahlos::font {

namespace {

constexpr int kSmallFont = 2;
constexpr int kScriptFont = 7;
constexpr int kComplexFont = 8;
constexpr int kMaxSize = 10;

// Hundredths of a pixel to pixels, rounded to nearest (halves upwards).
int Pixels(int hundredths) {
  const int num = hundredths + 50;
  return num >= 0 ? num / 100 : -((-num + 99) / 100);
}

// Font units to pixels at `scale` hundredths.
int Scaled(int units, int scale) { return Pixels(units * scale); }

struct ComposeEntry {
  uint8_t byte;
  char base;
  Accent accent;
};

using A = Accent;
// The letters of code page 852 above 127 as base letter and accent, plus a
// few signs drawn as their nearest ASCII look-alike.
constexpr ComposeEntry kComposed[] = {
    {0x80, 'C', A::Cedilla}, {0x81, 'u', A::Umlaut}, {0x82, 'e', A::Acute},
    {0x83, 'a', A::Circumflex}, {0x84, 'a', A::Umlaut}, {0x85, 'u', A::Ring},
    {0x86, 'c', A::Acute}, {0x87, 'c', A::Cedilla}, {0x88, 'l', A::Stroke},
    {0x89, 'e', A::Umlaut}, {0x8A, 'O', A::DoubleAcute}, {0x8B, 'o', A::DoubleAcute},
    {0x8C, 'i', A::Circumflex}, {0x8D, 'Z', A::Acute}, {0x8E, 'A', A::Umlaut},
    {0x8F, 'C', A::Acute}, {0x90, 'E', A::Acute}, {0x91, 'L', A::Acute},
    {0x92, 'l', A::Acute}, {0x93, 'o', A::Circumflex}, {0x94, 'o', A::Umlaut},
    {0x95, 'L', A::Caron}, {0x96, 'l', A::Caron}, {0x97, 'S', A::Acute},
    {0x98, 's', A::Acute}, {0x99, 'O', A::Umlaut}, {0x9A, 'U', A::Umlaut},
    {0x9B, 'T', A::Caron}, {0x9C, 't', A::Caron}, {0x9D, 'L', A::Stroke},
    {0x9E, 'x', A::None}, {0x9F, 'c', A::Caron}, {0xA0, 'a', A::Acute},
    {0xA1, 'i', A::Acute}, {0xA2, 'o', A::Acute}, {0xA3, 'u', A::Acute},
    {0xA4, 'A', A::Ogonek}, {0xA5, 'a', A::Ogonek}, {0xA6, 'Z', A::Caron},
    {0xA7, 'z', A::Caron}, {0xA8, 'E', A::Ogonek}, {0xA9, 'e', A::Ogonek},
    {0xAB, 'z', A::Acute}, {0xAC, 'C', A::Caron}, {0xAD, 's', A::Cedilla},
    {0xAE, '<', A::None}, {0xAF, '>', A::None}, {0xB5, 'A', A::Acute},
    {0xB6, 'A', A::Circumflex}, {0xB7, 'E', A::Caron}, {0xB8, 'S', A::Cedilla},
    {0xBD, 'Z', A::Dot}, {0xBE, 'z', A::Dot}, {0xC6, 'A', A::Breve},
    {0xC7, 'a', A::Breve}, {0xD0, 'd', A::Stroke}, {0xD1, 'D', A::Stroke},
    {0xD2, 'D', A::Caron}, {0xD3, 'E', A::Umlaut}, {0xD4, 'd', A::Caron},
    {0xD5, 'N', A::Caron}, {0xD6, 'I', A::Acute}, {0xD7, 'I', A::Circumflex},
    {0xD8, 'e', A::Caron}, {0xDD, 'T', A::Cedilla}, {0xDE, 'U', A::Ring},
    {0xE0, 'O', A::Acute}, {0xE1, 'B', A::None}, {0xE2, 'O', A::Circumflex},
    {0xE3, 'N', A::Acute}, {0xE4, 'n', A::Acute}, {0xE5, 'n', A::Caron},
    {0xE6, 'S', A::Caron}, {0xE7, 's', A::Caron}, {0xE8, 'R', A::Acute},
    {0xE9, 'U', A::Acute}, {0xEA, 'r', A::Acute}, {0xEB, 'U', A::DoubleAcute},
    {0xEC, 'y', A::Acute}, {0xED, 'Y', A::Acute}, {0xEE, 't', A::Cedilla},
    {0xEF, ' ', A::Acute}, {0xF0, '-', A::None}, {0xF1, ' ', A::DoubleAcute},
    {0xF2, ' ', A::Ogonek}, {0xF3, ' ', A::Caron}, {0xF4, ' ', A::Breve},
    {0xF7, ' ', A::Cedilla}, {0xF9, ' ', A::Umlaut}, {0xFA, ' ', A::Dot},
    {0xFB, 'u', A::DoubleAcute}, {0xFC, 'R', A::Caron}, {0xFD, 'r', A::Caron},
    {0xFF, ' ', A::None},
};

constexpr std::array<Composed, 256> BuildComposeTable() {
  std::array<Composed, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = {(b >= 32 && b < 128) ? char(b) : ' ', A::None};
  }
  for (const ComposeEntry& e : kComposed) table[e.byte] = {e.base, e.accent};
  return table;
}
constexpr std::array<Composed, 256> kComposeTable = BuildComposeTable();

// Stroked sizes in hundredths of a pixel per font unit (a capital is 21
// units tall), index = size; size 0 is the face's default scale.
constexpr int kSmallScale[kMaxSize + 1] = {28, 15, 20, 25, 30, 45, 55, 65, 75, 85, 100};
constexpr int kLargeScale[kMaxSize + 1] = {100, 45, 50, 55, 100, 125, 150, 175, 200, 250, 300};

// Sizes set apart from their face's margins. The script face at size 1 is the
// bell duel's caption, whose two ticket numbers must each stand inside a turn
// marker 40 pixels from the other however many digits they have: narrow
// figures, letters a little apart and wide blanks put them there. The small
// face's default size writes the winners' ticket numbers into cells 9 pixels
// wide: its figures are a little narrower, so that two of them fit.
struct Setting {
  int font, size;
  int figure_scale, tracking, word_space;
};
constexpr Setting kSettings[] = {{kScriptFont, 1, 24, 4, 8}, {kSmallFont, 0, 24, 0, 0}};

// Accent outlines in font units around their anchor, y downwards; marks
// above a letter have the anchor at their bottom middle.
constexpr int8_t U = kPenUp;
constexpr int8_t kAcute[] = {-1, 0, 2, -4};
constexpr int8_t kCaron[] = {-3, -4, 0, 0, 3, -4};
constexpr int8_t kCircumflex[] = {-3, 0, 0, -4, 3, 0};
constexpr int8_t kBreve[] = {-3, -4, -2, -1, 0, 0, 2, -1, 3, -4};
constexpr int8_t kRing[] = {0, 0, 2, -1, 2, -3, 0, -4, -2, -3, -2, -1, 0, 0};
constexpr int8_t kUmlaut[] = {-4, -1, -2, -1, -2, -3, -4, -3, -4, -1, U, 0,
                              2,  -1, 4,  -1, 4,  -3, 2,  -3, 2,  -1};
constexpr int8_t kDoubleAcute[] = {-3, 0, -1, -4, U, 0, 1, 0, 3, -4};
constexpr int8_t kDot[] = {-1, -1, 1, -1, 1, -3, -1, -3, -1, -1};
constexpr int8_t kApostrophe[] = {1, 0, 0, 4};
constexpr int8_t kOgonek[] = {0, 0, -2, 2, -2, 4, 0, 5, 2, 5};
constexpr int8_t kCedilla[] = {0, 0, 0, 2, 2, 3, 2, 4, 0, 5, -2, 5};
constexpr int8_t kSlash[] = {-3, 2, 4, -3};
constexpr int8_t kBar[] = {-3, 0, 4, 0};

struct Outline {
  const int8_t* points;
  int count;  // pairs
};
template <size_t N>
constexpr Outline Of(const int8_t (&p)[N]) {
  return {p, int(N / 2)};
}

struct PlacedAccent {
  Outline outline{nullptr, 0};
  int x = 0, y = 0;  // anchor in glyph units
};

bool HasAscender(char c) {
  return (c >= 'A' && c <= 'Z') || c == 'b' || c == 'd' || c == 'f' || c == 'h' || c == 'k' ||
         c == 'l' || c == 't';
}

PlacedAccent Place(const StrokeFace& face, const StrokeGlyph& g, Composed c) {
  const int cx = (g.ink_x1 + g.ink_x2) / 2;
  const int above = (HasAscender(c.base) ? face.cap_top : face.x_top) - 2;
  const int middle = (face.cap_top + face.baseline) / 2;
  switch (c.accent) {
    case A::None: return {};
    case A::Acute: return {Of(kAcute), cx, above};
    case A::Circumflex: return {Of(kCircumflex), cx, above};
    case A::Breve: return {Of(kBreve), cx, above};
    case A::Ring: return {Of(kRing), cx, above};
    case A::Umlaut: return {Of(kUmlaut), cx, above};
    case A::DoubleAcute: return {Of(kDoubleAcute), cx, above};
    case A::Dot: return {Of(kDot), cx, above};
    case A::Caron:
      // On a tall lower-case letter and on L the caron is a small tick beside it.
      if (c.base == 'L') return {Of(kApostrophe), g.ink_x1 + 6, face.cap_top};
      if (c.base == 'd' || c.base == 'l' || c.base == 't') return {Of(kApostrophe), g.ink_x2 + 2, g.ink_y1};
      return {Of(kCaron), cx, above};
    case A::Ogonek: return {Of(kOgonek), g.ink_x2 - 1, face.baseline};
    case A::Cedilla: return {Of(kCedilla), cx, face.baseline};
    case A::Stroke:
      if (c.base == 'L') return {Of(kSlash), g.ink_x1 + 1, middle};
      if (c.base == 'l') return {Of(kSlash), cx, middle};
      if (c.base == 'D') return {Of(kBar), g.ink_x1, middle};
      return {Of(kBar), g.ink_x2 - 1, face.cap_top + 3};
  }
  return {};
}

// An accent over i or j replaces its dot.
bool DropsDot(Composed c) {
  return (c.base == 'i' || c.base == 'j') && c.accent != A::None && c.accent != A::Ogonek &&
         c.accent != A::Cedilla && c.accent != A::Stroke;
}

bool IsFigure(char c) { return c >= '0' && c <= '9'; }

// Horizontal hundredths of a pixel per font unit of one glyph.
int Across(const Style& style, char base) { return IsFigure(base) ? style.figure_scale : style.scale; }

// The pen's advance over one glyph, in hundredths of a pixel.
int Advance(const Style& style, const StrokeGlyph& g, char base) {
  int units = g.right - g.left;
  if (!IsFigure(base)) units += style.tracking;
  if (base == ' ') units += style.word_space;
  return units * Across(style, base);
}

// Draws point lists (pairs, kPenUp separating strokes) as connected segments.
struct Mapper {
  const Style& style;
  int x0, y0;  // pixel position of the text's start and of the cap line
  int pen;     // hundredths of a pixel from the text's start to the glyph's left margin
  int left;
  int across;  // the glyph's horizontal hundredths per unit

  int X(int u) const { return x0 + Pixels(pen + (u - left) * across); }
  int Y(int v) const { return y0 + Scaled(v - style.face->cap_top, style.scale); }

  void Strokes(const int8_t* p, int count, int dx, int dy, int skip_above, Pen& out) const {
    int start = 0;
    while (start < count) {
      int end = start;
      while (end < count && p[2 * end] != kPenUp) ++end;
      bool keep = true;
      if (skip_above != kPenUp) {
        keep = false;
        for (int i = start; i < end; ++i) keep = keep || p[2 * i + 1] >= skip_above;
      }
      if (keep) {
        if (end - start == 1) {
          const int px = X(p[2 * start] + dx), py = Y(p[2 * start + 1] + dy);
          out.Segment(px, py, px, py);
        }
        for (int i = start + 1; i < end; ++i) {
          out.Segment(X(p[2 * i - 2] + dx), Y(p[2 * i - 1] + dy), X(p[2 * i] + dx), Y(p[2 * i + 1] + dy));
        }
      }
      start = end + 1;
    }
  }
};

void DrawStroked(const Style& style, int x, int y, std::string_view text, Pen& out) {
  const StrokeFace& face = *style.face;
  int pen = 0;
  for (unsigned char byte : text) {
    const Composed c = kComposeTable[byte];
    const StrokeGlyph& g = face.glyphs[c.base - 32];
    const Mapper m{style, x, y, pen, g.left, Across(style, c.base)};
    const int skip = DropsDot(c) ? face.x_top : kPenUp;
    m.Strokes(face.points + 2 * g.first, g.count, 0, 0, skip, out);
    const PlacedAccent a = Place(face, g, c);
    if (a.outline.count) m.Strokes(a.outline.points, a.outline.count, a.x, a.y, kPenUp, out);
    pen += Advance(style, g, c.base);
  }
}

void DrawBitmap(const Style& style, int x, int y, std::string_view text, Pen& out) {
  const int n = style.bitmap_size;
  for (unsigned char byte : text) {
    const uint8_t* rows = kBitmap8x8[byte];
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (rows[r] & (0x80 >> c)) out.Block(x + c * n, y + r * n, n);
      }
    }
    x += 8 * n;
  }
}

}  // namespace

const StrokeFace* FaceOf(int font) {
  const StrokeFace* face = nullptr;
  if (font == kSmallFont) face = &kSmallFace;
  if (font == kScriptFont) face = &kScriptFace;
  if (font == kComplexFont) face = &kComplexFace;
  return face && face->glyph_count == 96 ? face : nullptr;
}

Composed Compose(uint8_t byte) { return kComposeTable[byte]; }

int StrokeScale(int font, int size) {
  size = std::clamp(size, 0, kMaxSize);
  return font == kSmallFont ? kSmallScale[size] : kLargeScale[size];
}

Style Resolve(int font, int size) {
  Style s;
  if (font == 0) {
    s.bitmap_size = std::clamp(size, 1, kMaxSize);
    return s;
  }
  s.face = FaceOf(font);
  if (!s.face) return s;
  s.scale = s.figure_scale = StrokeScale(font, size);
  for (const Setting& set : kSettings) {
    if (set.font != font || set.size != size) continue;
    s.figure_scale = set.figure_scale;
    s.tracking = set.tracking;
    s.word_space = set.word_space;
  }
  return s;
}

int Width(const Style& style, std::string_view text) {
  if (!style.face) return 8 * style.bitmap_size * int(text.size());
  int pen = 0;
  for (unsigned char byte : text) {
    const char base = kComposeTable[byte].base;
    pen += Advance(style, style.face->glyphs[base - 32], base);
  }
  return Pixels(pen);
}

int Height(const Style& style) {
  if (!style.face) return 8 * style.bitmap_size;
  return Scaled(style.face->baseline - style.face->cap_top, style.scale);
}

void Draw(const Style& style, int x, int y, std::string_view text, Pen& pen) {
  if (style.face) {
    DrawStroked(style, x, y, text, pen);
  } else {
    DrawBitmap(style, x, y, text, pen);
  }
}

}  // namespace tahlos::font
