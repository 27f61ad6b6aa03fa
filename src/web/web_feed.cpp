/*
 * Publishes the held states in arrival order, then empties the list.
 */
#include "web/web_feed.h"

namespace tahlos {

void WebFeed::Presented(uint32_t /*ms*/) {
  for (const auto& [ms, state] : held_) server_->Publish(ms, state);
  held_.clear();
}

}  // namespace tahlos
