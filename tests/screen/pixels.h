// Small pixel helpers for the screen tests: the kernel framebuffer as a
// value, rectangle outlines, colours in a region.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos::testing_screen {

using Snimek = std::vector<uint8_t>;

inline Snimek Snimej() { return Snimek(Gr().Pixels(), Gr().Pixels() + kScreenW * kScreenH); }

// Where two screens differ: "" when equal, otherwise the first pixel and the count.
inline std::string Rozdil(const Snimek& a, const Snimek& b) {
  int pocet = 0;
  std::string prvni;
  for (int i = 0; i < kScreenW * kScreenH; ++i) {
    if (a[i] == b[i]) continue;
    if (pocet++ == 0) {
      prvni = "(" + std::to_string(i % kScreenW) + ", " + std::to_string(i / kScreenW) + ") " +
              std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    }
  }
  if (pocet > 0 && std::getenv("TAHLOS_DUMP_DIFF")) {
    for (int i = 0; i < kScreenW * kScreenH; ++i)
      if (a[i] != b[i]) std::fprintf(stderr, "  (%d, %d) %d vs %d\n", i % kScreenW, i / kScreenW, a[i], b[i]);
  }
  return pocet == 0 ? "" : std::to_string(pocet) + " pixels differ, first " + prvni;
}

// Pixels of the rectangle outline (x1, y1)-(x2, y2) that are not `color`.
inline int MimoObrys(int x1, int y1, int x2, int y2, int color) {
  int spatne = 0;
  for (int x = x1; x <= x2; ++x) spatne += (Gr().At(x, y1) != color) + (Gr().At(x, y2) != color);
  for (int y = y1 + 1; y < y2; ++y) spatne += (Gr().At(x1, y) != color) + (Gr().At(x2, y) != color);
  return spatne;
}

inline int PocetBarvy(int x1, int y1, int x2, int y2, int color) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += Gr().At(x, y) == color;
  return n;
}

inline int PocetNenulovych(int x1, int y1, int x2, int y2) {
  return (x2 - x1 + 1) * (y2 - y1 + 1) - PocetBarvy(x1, y1, x2, y2, 0);
}

struct Obdelnik {
  int x1 = kScreenW, y1 = kScreenH, x2 = -1, y2 = -1;
};

// The smallest rectangle that holds every pixel that is not colour 0.
inline Obdelnik Rozsah() {
  Obdelnik r;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (Gr().At(x, y) != 0) {
        r.x1 = std::min(r.x1, x);
        r.y1 = std::min(r.y1, y);
        r.x2 = std::max(r.x2, x);
        r.y2 = std::max(r.y2, y);
      }
  return r;
}

}  // namespace tahlos::testing_screen
