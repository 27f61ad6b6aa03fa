// The live stream's messages, made from the states the model publishes (one
// Encode per change, in order). A snapshot is exactly the TAHLOS_STATE line
// of that change; a patch is {"seq":N,"ms":T,"patch":[...]}: the RFC 6902
// JSON Patch that turns the state of seq N-1 into that of seq N, both
// without their seq and ms (arrays that only grew get "add" ops on
// "/path/-"). The first update's patch is empty: there is nothing to patch.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "state/show_state.h"

namespace tahlos {

class WireEncoder {
 public:
  struct Update {
    uint64_t seq;
    std::string snapshot;
    std::string patch;
  };
  Update Encode(uint32_t ms, const ShowState& state);

 private:
  uint64_t seq_ = 0;
  nlohmann::json last_;  // the last state, without seq and ms
};

}  // namespace tahlos
