// What feeds the web server from the show's thread: each state the model
// publishes is held until the screen shows it (the host's next presented
// frame; headless, the next time the clock passes over the picture), then
// handed to the server's thread. So no page ever learns of a ball before the
// hall sees it, and nothing here waits.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/watch.h"
#include "state/show_state.h"
#include "web/web_server.h"

namespace tahlos {

class WebFeed final : public HostWatcher {
 public:
  explicit WebFeed(std::unique_ptr<WebServer> server) : server_(std::move(server)) {}
  // The show is over: what it showed last goes out too.
  ~WebFeed() override { Presented(0); }

  // A state the model has just published.
  void Changed(uint32_t ms, const ShowState& state) { held_.emplace_back(ms, state); }
  void Presented(uint32_t ms) override;

 private:
  std::unique_ptr<WebServer> server_;
  std::vector<std::pair<uint32_t, ShowState>> held_;
};

}  // namespace tahlos
