// Reading a PDF back as poppler's tools give it: its pages, its words with
// their boxes, a page rendered to pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos::test {

int Pages(const std::string& pdf);

struct Word {
  int page = 0;
  double x = 0, y = 0;  // the centre of its box, in points from the page's top-left corner
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};
std::vector<Word> WordsOf(const std::string& pdf);

// A page as pdftoppm renders it (PPM) at `scale` pixels a point.
struct Picture {
  int width = 0, height = 0;
  double scale = 1;
  std::string rgb;
  Rgb Pixel(int x, int y) const;
  Rgb At(double x_pt, double y_pt) const;
  // The darkest pixel within radius_pt of (x, y): a hairline may fall on
  // either of two pixel rows.
  Rgb DarkestNear(double x_pt, double y_pt, double radius_pt) const;
  Rgb DarkestIn(const Word& w) const;
};
// Page `page` (1..) of the PDF.
Picture PageOf(const std::string& pdf, const std::string& dir, int page, double scale);
inline Picture FirstPage(const std::string& pdf, const std::string& dir, double scale) { return PageOf(pdf, dir, 1, scale); }

bool Near(Rgb a, Rgb b);

}  // namespace tahlos::test
