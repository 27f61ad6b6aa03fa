// Helpers of the font tests: a kernel of their own and the pixels text left.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos::fonttest {

struct Box {
  int x1 = kScreenW, y1 = kScreenH, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1; }
  int W() const { return x2 - x1 + 1; }
  int H() const { return y2 - y1 + 1; }
};

struct Point {
  int x, y;
};

inline std::unique_ptr<Kernel> FreshKernel() {
  auto k = std::make_unique<Kernel>();
  k->SetColor(White);
  return k;
}

inline std::vector<Point> InkPixels(const Kernel& k) {
  std::vector<Point> ink;
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      if (k.At(x, y) != 0) ink.push_back({x, y});
    }
  }
  return ink;
}

inline Box InkBox(const Kernel& k) {
  Box b;
  for (Point p : InkPixels(k)) {
    b.x1 = std::min(b.x1, p.x);
    b.y1 = std::min(b.y1, p.y);
    b.x2 = std::max(b.x2, p.x);
    b.y2 = std::max(b.y2, p.y);
  }
  return b;
}

// Draws one text on a blank screen and returns where its ink lies.
inline Box InkOf(int font, int size, int h, int v, int x, int y, std::string_view text) {
  auto k = FreshKernel();
  k->SetTextStyle(font, HorizDir, size);
  k->SetTextJustify(h, v);
  k->OutTextXY(x, y, text);
  return InkBox(*k);
}

}  // namespace tahlos::fonttest
