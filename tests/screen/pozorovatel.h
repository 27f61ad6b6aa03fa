// Looks at the screen while the code under test waits: for each of a few
// times of the virtual clock it keeps the screen as it stood after the last
// drawing operation before that time. It sits between the kernel and the
// host and passes every cost on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/kernel/graph.h"
#include "screen/pixels.h"
#include "support/headless.h"

namespace tahlos::testing_screen {

class Pozorovatel : public WorkSink {
 public:
  Pozorovatel(HeadlessShow& show, std::initializer_list<uint32_t> casy)
      : host_(show.host()), casy_(casy), stavy_(casy_.size(), Gr()) {
    Gr().SetWorkSink(this);
  }
  ~Pozorovatel() override { Gr().SetWorkSink(&host_); }
  Pozorovatel(const Pozorovatel&) = delete;
  Pozorovatel& operator=(const Pozorovatel&) = delete;

  void Work(uint32_t ops, uint32_t pixels) override {
    const uint32_t ted = host_.Millis();
    for (size_t i = 0; i < casy_.size(); ++i)
      if (ted < casy_[i]) stavy_[i] = Gr();
    host_.Work(ops, pixels);
  }

  // The kernel (screen and palette) at the i-th time.
  const Kernel& Stav(size_t i) const { return stavy_[i]; }
  Snimek Obrazovka(size_t i) const { return Snimek(stavy_[i].Pixels(), stavy_[i].Pixels() + kScreenW * kScreenH); }
  uint8_t At(size_t i, int x, int y) const { return stavy_[i].At(x, y); }

 private:
  HeadlessHost& host_;
  std::vector<uint32_t> casy_;
  std::vector<Kernel> stavy_;
};

}  // namespace tahlos::testing_screen
