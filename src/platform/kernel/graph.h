// The graphics kernel: BGI-style drawing on a 640x480 framebuffer of palette
// indices 0..15. Pure computation: no clock, no I/O. It counts the work it does
// and reports it to a sink, so the host can charge time for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tahlos {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

enum Colors : int {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White
};

constexpr int SolidLn = 0;
constexpr int NormWidth = 1;
constexpr int ThickWidth = 3;

constexpr int SolidFill = 1;
constexpr int CloseDotFill = 11;

constexpr int DefaultFont = 0;
constexpr int SmallFont = 2;
constexpr int TSCRFont = 7;   // triplex script
constexpr int LCOMFont = 8;   // complex
constexpr int HorizDir = 0;

constexpr int LeftText = 0;
constexpr int CenterText = 1;
constexpr int RightText = 2;
constexpr int BottomText = 0;
constexpr int TopText = 2;

constexpr int CopyPut = 0;

// Receives the cost of every drawing operation: one call per operation with
// the number of pixels it wrote.
class WorkSink {
 public:
  virtual ~WorkSink() = default;
  virtual void Work(uint32_t ops, uint32_t pixels) = 0;
};

struct WorkCount {
  uint64_t ops = 0;
  uint64_t pixels = 0;
};

struct Rgb {
  uint8_t r, g, b;
};

class Kernel {
 public:
  Kernel();

  // Back to the state right after start-up: black screen, standard palette,
  // full-screen viewport, default styles. The work sink is kept.
  void Reset();

  void SetWorkSink(WorkSink* sink) { sink_ = sink; }
  const WorkCount& Work() const { return work_; }

  // --- state
  void SetColor(int color);
  int GetColor() const { return color_; }
  void SetViewPort(int x1, int y1, int x2, int y2, bool clip = true);
  void ClearViewPort();
  void ClearDevice();
  void SetLineStyle(int style, unsigned pattern, int thickness);
  void SetFillStyle(int pattern, int color);

  // --- outlines (coordinates relative to the viewport)
  void PutPixel(int x, int y, int color);
  int GetPixel(int x, int y) const;
  void Line(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Circle(int x, int y, int radius);
  void Arc(int x, int y, int start_angle, int end_angle, int radius);
  void Ellipse(int x, int y, int start_angle, int end_angle, int xradius, int yradius);

  // --- fills
  void PieSlice(int x, int y, int start_angle, int end_angle, int radius);
  void FillEllipse(int x, int y, int xradius, int yradius);
  void Bar(int x1, int y1, int x2, int y2);
  void FloodFill(int x, int y, int border);

  // --- images: inclusive rectangles, a buffer of ImageSize bytes
  unsigned ImageSize(int x1, int y1, int x2, int y2) const;
  void GetImage(int x1, int y1, int x2, int y2, void* bitmap) const;
  void PutImage(int x, int y, const void* bitmap, int mode);

  // --- text (code page 852)
  void SetTextStyle(int font, int direction, int charsize);
  void SetTextJustify(int horiz, int vert);
  void OutTextXY(int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;

  // --- palette: each entry is an EGA colour number 0..63
  void SetPaletteEntry(int entry, int ega_color);
  int PaletteEntry(int entry) const { return palette_[entry]; }
  static Rgb EgaToRgb(int ega_color);
  std::array<Rgb, 16> PaletteRgb() const;

  // --- for presenting and for tests: absolute pixels of the whole screen
  const uint8_t* Pixels() const { return fb_.data(); }
  uint8_t At(int x, int y) const { return fb_[y * kScreenW + x]; }
  // Set whenever pixels or the palette change; the presenter clears it.
  bool dirty = true;

 private:
  struct ViewPort {
    int x1, y1, x2, y2;
  };

  // Helpers shared by the primitives and the text renderer; coordinates are
  // relative to the viewport, clipped to it, in the current colour. Plot and
  // ThinLine count the pixels they write; Charge adds pixels written straight
  // into fb_. EndOp ends a public operation: it reports the operation and
  // its pixels to the sink and to work_.
  void Plot(int x, int y);
  void ThinLine(int x1, int y1, int x2, int y2);
  void Charge(uint32_t pixels);
  void EndOp();
  friend class TextPen;  // the text renderer draws through Plot and ThinLine

  // Drawing helpers of the primitives (viewport-relative, clipped).
  void HSpan(int y, int x1, int x2, uint8_t color);  // one colour
  void FillSpan(int y, int x1, int x2);              // in the fill style
  void FillPixel(int x, int y);                      // in the fill style
  void StrokeLine(int x1, int y1, int x2, int y2);   // in the line thickness
  void Stamp(int x, int y);                          // a curve pixel, thick or thin
  void CurveArc(int x, int y, int start_angle, int end_angle, int xradius, int yradius);

  std::array<uint8_t, kScreenW * kScreenH> fb_{};
  std::array<uint8_t, 16> palette_{};
  ViewPort vp_{0, 0, kScreenW - 1, kScreenH - 1};
  int color_ = White;
  int thickness_ = NormWidth;
  int fill_pattern_ = SolidFill;
  int fill_color_ = White;
  int font_ = DefaultFont;
  int charsize_ = 1;
  int justify_h_ = LeftText;
  int justify_v_ = TopText;
  int cur_x_ = 0;
  int cur_y_ = 0;
  uint32_t pending_pixels_ = 0;  // pixels written by the operation under way
  WorkSink* sink_ = nullptr;
  WorkCount work_;
};

// The one kernel of the program.
Kernel& Gr();

// The operations as the game calls them.
inline void SetColor(int c) { Gr().SetColor(c); }
inline void SetViewPort(int x1, int y1, int x2, int y2, bool clip) { Gr().SetViewPort(x1, y1, x2, y2, clip); }
inline void ClearViewPort() { Gr().ClearViewPort(); }
inline void ClearDevice() { Gr().ClearDevice(); }
inline void SetLineStyle(int style, unsigned pattern, int thickness) { Gr().SetLineStyle(style, pattern, thickness); }
inline void SetFillStyle(int pattern, int color) { Gr().SetFillStyle(pattern, color); }
inline void PutPixel(int x, int y, int c) { Gr().PutPixel(x, y, c); }
inline int GetPixel(int x, int y) { return Gr().GetPixel(x, y); }
inline void Line(int x1, int y1, int x2, int y2) { Gr().Line(x1, y1, x2, y2); }
inline void MoveTo(int x, int y) { Gr().MoveTo(x, y); }
inline void LineTo(int x, int y) { Gr().LineTo(x, y); }
inline void Rectangle(int x1, int y1, int x2, int y2) { Gr().Rectangle(x1, y1, x2, y2); }
inline void Circle(int x, int y, int r) { Gr().Circle(x, y, r); }
inline void Arc(int x, int y, int a1, int a2, int r) { Gr().Arc(x, y, a1, a2, r); }
inline void Ellipse(int x, int y, int a1, int a2, int rx, int ry) { Gr().Ellipse(x, y, a1, a2, rx, ry); }
inline void PieSlice(int x, int y, int a1, int a2, int r) { Gr().PieSlice(x, y, a1, a2, r); }
inline void FillEllipse(int x, int y, int rx, int ry) { Gr().FillEllipse(x, y, rx, ry); }
inline void Bar(int x1, int y1, int x2, int y2) { Gr().Bar(x1, y1, x2, y2); }
inline void FloodFill(int x, int y, int border) { Gr().FloodFill(x, y, border); }
inline unsigned ImageSize(int x1, int y1, int x2, int y2) { return Gr().ImageSize(x1, y1, x2, y2); }
inline void GetImage(int x1, int y1, int x2, int y2, void* p) { Gr().GetImage(x1, y1, x2, y2, p); }
inline void PutImage(int x, int y, const void* p, int mode) { Gr().PutImage(x, y, p, mode); }
inline void SetTextStyle(int font, int dir, int size) { Gr().SetTextStyle(font, dir, size); }
inline void SetTextJustify(int h, int v) { Gr().SetTextJustify(h, v); }
inline void OutTextXY(int x, int y, std::string_view s) { Gr().OutTextXY(x, y, s); }
inline int TextWidth(std::string_view s) { return Gr().TextWidth(s); }
inline int TextHeight(std::string_view s) { return Gr().TextHeight(s); }

}  // namespace tahlos
