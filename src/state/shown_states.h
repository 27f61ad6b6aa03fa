// Holds each state the model publishes until the screen shows it (the
// host's next presented frame; headless, the next time the clock passes over
// the picture), then hands it on: to the web server, to the broker. So no
// page and no viewer learns of a ball before the hall sees it. The sink only
// hands the state to a thread of its own, so nothing here waits.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/host/watch.h"
#include "state/show_state.h"

namespace tahlos {

class ShownStates final : public HostWatcher {
 public:
  using Sink = std::function<void(uint32_t ms, const ShowState& state)>;

  explicit ShownStates(Sink sink) : sink_(std::move(sink)) {}
  // The show is over: what it showed last goes out too.
  ~ShownStates() override { Presented(0); }

  // A state the model has just published.
  void Changed(uint32_t ms, const ShowState& state) { held_.emplace_back(ms, state); }
  void Presented(uint32_t /*ms*/) override {
    for (const auto& [ms, state] : held_) sink_(ms, state);
    held_.clear();
  }

 private:
  Sink sink_;
  std::vector<std::pair<uint32_t, ShowState>> held_;
};

}  // namespace tahlos
