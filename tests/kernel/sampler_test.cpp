// Draws every primitive, fill style and font into one picture,
// kernel-sampler.png in the build tree, for a person to look at.
#include <cmath>
#include <string>

#include "kernel_fixture.h"
#include "platform/record/png.h"

namespace tahlos::kerneltest {
namespace {

// Leaves its own colour, text style and justification in force, so callers choose their colour
// after the caption. Line and fill styles are untouched.
void Caption(Kernel& k, int x, int y, const char* text) {
  k.SetColor(LightGray);
  k.SetTextStyle(DefaultFont, HorizDir, 1);
  k.SetTextJustify(LeftText, TopText);
  k.OutTextXY(x, y, text);
}

void DrawLines(Kernel& k) {
  Caption(k, 4, 2, "lines 1/3, rectangles, polyline");
  for (int t : {NormWidth, ThickWidth}) {
    const int ox = t == NormWidth ? 10 : 110;
    k.SetLineStyle(SolidLn, 0, t);
    // Eight spokes, 22.5 degrees apart, fan out over the upper half. The sine is subtracted
    // because y grows downwards on the screen. Colours run from 9 to 15 and then start again at 9.
    for (int i = 0; i < 8; ++i) {
      k.SetColor(9 + i % 7);
      const double a = i * M_PI / 8;
      k.Line(ox + 40, 60, ox + 40 + static_cast<int>(38 * std::cos(a)), 60 - static_cast<int>(38 * std::sin(a)));
    }
    k.SetColor(Brown);
    k.Rectangle(ox, 70, ox + 80, 100);
  }
  k.SetColor(LightRed);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  // The last point repeats the first, which closes the octagon; through a gap the flood fill below
  // would run out over the picture.
  const int pts[][2] = {{225, 15}, {245, 15}, {259, 29}, {259, 49}, {245, 63},
                        {225, 63}, {211, 49}, {211, 29}, {225, 15}};
  k.MoveTo(pts[0][0], pts[0][1]);
  // The first step leads to the point already set by MoveTo, so it adds no new stretch.
  for (const auto& p : pts) k.LineTo(p[0], p[1]);
  k.SetFillStyle(SolidFill, Red);
  // The fill stops at the outline's colour, so this argument must match the SetColor above.
  k.FloodFill(235, 40, LightRed);
}

void DrawDrum(Kernel& k) {
  Caption(k, 4, 118, "drum, thick");
  const int x = 100, y = 200;
  k.SetColor(LightGray);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.Ellipse(x, y, 124, 56, 80, 40);
  k.Arc(x, y + 50, 148, 32, 94);
  k.Ellipse(x, y, 180, 360, 40, 20);
  // The sides stand 40 pixels from the middle, the same as the horizontal radius of both ellipses,
  // so they meet the rims at y - 50 and y.
  k.Line(x - 40, y - 50, x - 40, y);
  k.Line(x + 40, y - 50, x + 40, y);
  k.Ellipse(x, y - 50, 0, 360, 40, 20);
  // A ball in the drum.
  k.SetColor(DarkGray);
  k.SetFillStyle(SolidFill, Yellow);
  k.FillEllipse(x, y + 100, 25, 25);
  k.SetColor(Brown);
  // The line style is still the thick one, so this ring surrounds the ball, whose radius is 25.
  k.Circle(x, y + 100, 27);
}

void DrawCurves(Kernel& k) {
  Caption(k, 212, 118, "curves");
  // DrawDrum leaves the thick style behind; without this line the first circle would not show the
  // thin one.
  k.SetLineStyle(SolidLn, 0, NormWidth);
  k.SetColor(Green);
  k.Circle(235, 150, 20);
  k.SetLineStyle(SolidLn, 0, ThickWidth);
  k.Circle(280, 150, 20);
  k.SetColor(White);
  k.SetFillStyle(SolidFill, White);
  k.SetLineStyle(SolidLn, 0, NormWidth);
  k.PieSlice(225, 210, 0, 90, 20);
  k.PieSlice(290, 210, 90, 180, 20);
  k.SetColor(LightCyan);
  k.SetFillStyle(CloseDotFill, Magenta);
  k.PieSlice(257, 250, 200, 340, 30);
  k.SetColor(LightGreen);
  k.SetFillStyle(SolidFill, Blue);
  k.FillEllipse(257, 310, 40, 20);
}

void DrawFills(Kernel& k) {
  Caption(k, 4, 352, "fill styles 0..11, flood fills");
  k.SetColor(LightGray);
  k.SetLineStyle(SolidLn, 0, NormWidth);
  for (int p = 0; p < 12; ++p) {
    // Each box is 33 pixels wide and starts 38 after the last one. The twelfth ends at column 458,
    // just left of the viewport used for the wheel.
    const int x = 8 + p * 38;
    k.SetFillStyle(p, p == CloseDotFill ? Brown : LightCyan);
    k.Bar(x, 366, x + 32, 400);
    k.Rectangle(x, 366, x + 32, 400);
  }
  // A wheel sector dotted by a flood fill, as the wheel of fortune does.
  k.SetViewPort(460, 300, 639, 479, true);
  // From here to the viewport's reset, coordinates are relative to 460,300, so the wheel's centre
  // at 90,90 is screen point 550,390.
  k.SetColor(LightGray);
  k.Circle(90, 90, 80);
  k.Circle(90, 90, 65);
  for (int i = 0; i < 16; ++i) {
    // Sine gives x and cosine gives y, so spoke 0 points straight down and the others follow at
    // steps of 22.5 degrees.
    const double a = 22.5 * i * M_PI / 180;
    k.Line(90, 90, 90 + static_cast<int>(std::lround(std::sin(a) * 80)),
           90 + static_cast<int>(std::lround(std::cos(a) * 80)));
  }
  for (int s = 1; s <= 16; ++s) {
    // The seed lies one degree past a spoke, at radius 60 inside the inner circle of 65. For s =
    // 16 the angle is 361 degrees and the seed is 91,150, one pixel beside the spoke at x 90. A
    // seed that fell on the line itself would have no sector to fill.
    const double a = (22.5 * s + 1) * M_PI / 180;
    k.SetFillStyle(CloseDotFill, s % 2 ? Brown : Blue);
    k.FloodFill(90 + static_cast<int>(std::lround(std::sin(a) * 60)),
                90 + static_cast<int>(std::lround(std::cos(a) * 60)), LightGray);
  }
  // The colour bars below and DrawFonts use screen coordinates, so the full viewport has to come
  // back first.
  k.SetViewPort(0, 0, 639, 479, true);
  for (int c = 0; c < 16; ++c) {
    k.SetFillStyle(SolidFill, c);
    k.Bar(8 + c * 28, 410, 8 + c * 28 + 26, 430);
  }
}

void DrawFonts(Kernel& k) {
  struct Sample {
    int font, size, y;
    const char* text;
  };
  const Sample samples[] = {
      {DefaultFont, 1, 8, "0/1 Los cislo 0123456789 \x1b \x9f\xa7\xd8\xfd"},
      {DefaultFont, 2, 22, "0/2 BINGO 100"},
      {SmallFont, 0, 44, "2/0 1.000.000 x2 BANKROT"},
      {SmallFont, 5, 60, "2/5 Opravdu skoncit?"},
      {TSCRFont, 1, 86, "7/1 Vorkan Bingo"},
      {TSCRFont, 2, 110, "7/2 Tahlos"},
      {TSCRFont, 3, 140, "7/3 100"},
      {LCOMFont, 1, 176, "8/1 JEDNA LINIE CTYRI ROHY"},
      {LCOMFont, 2, 196, "8/2 MOZAIKA"},
      {LCOMFont, 3, 224, "8/3 STOP"},
      {LCOMFont, 4, 262, "8/4 Konec"},
  };
  for (const Sample& s : samples) {
    // Each font has a colour of its own, which SamplerPicture later counts to prove that the font
    // drew something. Changing a colour here means changing the list there.
    k.SetColor(s.font == DefaultFont ? White : (s.font == SmallFont ? Yellow : (s.font == TSCRFont ? LightCyan : LightGreen)));
    k.SetTextStyle(s.font, HorizDir, s.size);
    k.SetTextJustify(LeftText, TopText);
    k.OutTextXY(330, s.y, s.text);
  }
  // Reference point of centred text: a cross at the point.
  k.SetColor(LightRed);
  k.Line(360, 320, 420, 320);
  k.Line(390, 300, 390, 340);
  k.SetColor(White);
  k.SetTextStyle(LCOMFont, HorizDir, 3);
  k.SetTextJustify(CenterText, CenterText);
  // The text is centred both ways on 390,320, where the two lines cross, so a wrong offset is
  // visible at once.
  k.OutTextXY(390, 320, "STOP");
}

// The parts run in sequence on one kernel and inherit each other's drawing state. The automatic
// checks cover only the file's round trip and the presence of text; the shapes are judged by eye.
TEST_F(KernelTest, SamplerPicture) {
  DrawLines(k);
  DrawDrum(k);
  DrawCurves(k);
  DrawFills(k);
  DrawFonts(k);
  const std::string path = std::string(TAHLOS_BINARY_DIR) + "/kernel-sampler.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, k, &error)) << error;
  PalettedImage image;
  ASSERT_TRUE(ReadPng(path, &image, &error)) << error;
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), k.Pixels()));
  // Every font wrote ink in its own colour.
  for (int c : {White, Yellow, LightCyan, LightGreen}) EXPECT_GT(Count(c, 330, 0, 639, 290), 50) << c;
}

}  // namespace
}  // namespace tahlos::kerneltest
