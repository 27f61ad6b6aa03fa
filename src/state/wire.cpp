/*
 * Makes the snapshot line of a state, then parses it back and compares it with the state before to
 * get the patch.
 */
#include "state/wire.h"

#include "state/state_stream.h"

namespace tahlos {

WireEncoder::Update WireEncoder::Encode(uint32_t ms, const ShowState& state) {
  // Braced initialisers run left to right, so StateJson sees seq_ already raised.
  Update update{++seq_, StateJson(seq_, ms, state), {}};
  nlohmann::json now = nlohmann::json::parse(update.snapshot);
  // These two differ from line to line and would add ops to the patches.
  now.erase("seq");
  now.erase("ms");
  if (update.seq > 1) {
    const nlohmann::json message = {{"seq", update.seq}, {"ms", ms}, {"patch", nlohmann::json::diff(last_, now)}};
    update.patch = message.dump();
  }
  last_ = std::move(now);
  return update;
}

}  // namespace tahlos
