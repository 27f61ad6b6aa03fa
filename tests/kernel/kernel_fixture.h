// A kernel of its own for each test, and small helpers to look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos::kerneltest {

struct RecordingSink : WorkSink {
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  void Work(uint32_t ops, uint32_t pixels) override { calls.emplace_back(ops, pixels); }
};

class KernelTest : public ::testing::Test {
 protected:
  std::unique_ptr<Kernel> owned_ = std::make_unique<Kernel>();
  Kernel& k = *owned_;

  // Pixels of the colour inside the inclusive box (absolute coordinates).
  int Count(int color, int x1 = 0, int y1 = 0, int x2 = kScreenW - 1, int y2 = kScreenH - 1) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += k.At(x, y) == color;
    return n;
  }
  int Lit(int x1 = 0, int y1 = 0, int x2 = kScreenW - 1, int y2 = kScreenH - 1) const {
    return (x2 - x1 + 1) * (y2 - y1 + 1) - Count(0, x1, y1, x2, y2);
  }
};

}  // namespace tahlos::kerneltest
