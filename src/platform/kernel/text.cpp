// The kernel's text: style, justification and output in the fonts of
// platform/font.h, drawn in the current colour with thin strokes and clipped
// to the viewport. Direction is always horizontal.
#include "platform/kernel/font.h"
#include "platform/kernel/graph.h"

namespace tahlos {

class TextPen : public font::Pen {
 public:
  explicit TextPen(Kernel& k) : k_(k) {}
  void Segment(int x1, int y1, int x2, int y2) override { k_.ThinLine(x1, y1, x2, y2); }
  void Block(int x, int y, int n) override {
    if (n == 1) {
      k_.Plot(x, y);
      return;
    }
    for (int row = 0; row < n; ++row) k_.HSpan(y + row, x, x + n - 1, static_cast<uint8_t>(k_.color_));
  }

 private:
  Kernel& k_;
};

void Kernel::SetTextStyle(int font, int /*direction*/, int charsize) {
  const font::Style style = font::Resolve(font, charsize);
  if (font != DefaultFont && !style.face) {
    font_ = DefaultFont;
    charsize_ = 1;
    return;
  }
  font_ = font;
  charsize_ = charsize;
}

void Kernel::SetTextJustify(int horiz, int vert) {
  justify_h_ = horiz;
  justify_v_ = vert;
}

int Kernel::TextWidth(std::string_view text) const {
  return font::Width(font::Resolve(font_, charsize_), text);
}

int Kernel::TextHeight(std::string_view /*text*/) const {
  return font::Height(font::Resolve(font_, charsize_));
}

void Kernel::OutTextXY(int x, int y, std::string_view text) {
  const font::Style style = font::Resolve(font_, charsize_);
  const int w = font::Width(style, text);
  const int h = font::Height(style);
  if (justify_h_ == CenterText) x -= w / 2;
  if (justify_h_ == RightText) x -= w;
  if (justify_v_ == CenterText) y -= h / 2;
  if (justify_v_ == BottomText) y -= h;
  TextPen pen(*this);
  font::Draw(style, x, y, text, pen);
  EndOp();
}

}  // namespace tahlos
