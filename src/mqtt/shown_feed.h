// Feeds the broker from the show's thread: each state the model publishes is
// held until the screen shows it (the host's next presented frame; headless,
// the next time the clock passes over the picture), then handed to the
// publisher, which never waits. So no viewer learns of a ball before the
// hall sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "mqtt/publisher.h"
#include "platform/host/watch.h"
#include "state/show_state.h"

namespace tahlos {

class ShownFeed final : public HostWatcher {
 public:
  explicit ShownFeed(std::unique_ptr<MqttPublisher> publisher) : publisher_(std::move(publisher)) {}
  // The show is over: what it showed last goes out too.
  ~ShownFeed() override { Presented(0); }

  void Changed(uint32_t ms, const ShowState& state) { held_.emplace_back(ms, state); }
  void Presented(uint32_t /*ms*/) override {
    for (const auto& [ms, state] : held_) publisher_->Put(ms, state);
    held_.clear();
  }

 private:
  std::unique_ptr<MqttPublisher> publisher_;
  std::vector<std::pair<uint32_t, ShowState>> held_;
};

}  // namespace tahlos
