/*
 * Runs poppler's command line tools on a PDF and turns their output into values a test can
 * compare: a page count, words with their boxes, and pixels. PageOf fills a Picture, whose
 * samplers take points from the page's top-left corner, multiply them by scale and end in Pixel.
 * PageOf also leaves page.ppm in the directory it is given, and the next call there overwrites it.
 */
#include "cards/pdf_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "cards/support.h"

namespace tahlos::test {

int Pages(const std::string& pdf) {
  std::smatch m;
  const std::string info = Poppler("pdfinfo", {pdf});
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

std::vector<Word> WordsOf(const std::string& pdf) {
  const std::string html = Poppler("pdftotext", {"-bbox", pdf, "-"});
  // One pattern for both tags keeps the matches in document order, so a word belongs to the last
  // page tag before it. Pages count from 0 here, but from 1 in PageOf.
  const std::regex item("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
  std::vector<Word> words;
  int page = -1;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") {
      ++page;
      continue;
    }
    Word w;
    w.page = page;
    w.x_min = std::stod(m[1]);
    w.y_min = std::stod(m[2]);
    w.x_max = std::stod(m[3]);
    w.y_max = std::stod(m[4]);
    w.x = (w.x_min + w.x_max) / 2;
    w.y = (w.y_min + w.y_max) / 2;
    w.text = m[5];
    words.push_back(w);
  }
  return words;
}

Rgb Picture::Pixel(int x, int y) const {
  // Clamping lets a sample box reach over the page's edge; the picture must have at least one
  // pixel.
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // Rows of three bytes a pixel: with width 10, pixel (2, 1) starts at 3 * (10 + 2) = 36.
  const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
}

Rgb Picture::At(double x_pt, double y_pt) const {
  return Pixel(static_cast<int>(std::floor(scale * x_pt)), static_cast<int>(std::floor(scale * y_pt)));
}

namespace {

int Darkness(Rgb c) { return 3 * 255 - (c.r + c.g + c.b); }

Rgb DarkestOf(const Picture& p, int x0, int y0, int x1, int y1) {
  // Both ends of the box are included; an all-white box gives white.
  Rgb darkest{255, 255, 255};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Darkness(p.Pixel(x, y)) > Darkness(darkest)) darkest = p.Pixel(x, y);
  return darkest;
}

}  // namespace

Rgb Picture::DarkestNear(double x_pt, double y_pt, double radius_pt) const {
  return DarkestOf(*this, static_cast<int>(std::floor(scale * (x_pt - radius_pt))),
                   static_cast<int>(std::floor(scale * (y_pt - radius_pt))),
                   static_cast<int>(std::floor(scale * (x_pt + radius_pt))),
                   static_cast<int>(std::floor(scale * (y_pt + radius_pt))));
}

Rgb Picture::DarkestIn(const Word& w) const {
  return DarkestOf(*this, static_cast<int>(scale * w.x_min), static_cast<int>(scale * w.y_min),
                   static_cast<int>(scale * w.x_max), static_cast<int>(scale * w.y_max));
}

Picture PageOf(const std::string& pdf, const std::string& dir, int page, double scale) {
  const std::string n = std::to_string(page);
  // A point is 1/72 inch, so scale 4 is 288 dpi. With -singlefile the name is page.ppm, without a
  // page number.
  Poppler("pdftoppm", {"-r", std::to_string(72 * scale), "-f", n, "-l", n, "-singlefile", pdf, dir + "/page"});
  const std::string ppm = ReadWholeFile(dir + "/page.ppm");
  Picture p;
  p.scale = scale;
  int max = 0, header = 0;
  // %n stores the header's length and does not count towards the 3. The single whitespace byte
  // after the maximum is skipped below by hand, because a space in the format could also swallow
  // pixel bytes.
  EXPECT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &max, &header), 3);
  p.rgb = ppm.substr(static_cast<size_t>(header) + 1);
  EXPECT_EQ(p.rgb.size(), 3u * static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  return p;
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12; }

}  // namespace tahlos::test
