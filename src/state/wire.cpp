#include "state/wire.h"

#include <algorithm>

#include "state/state_stream.h"

namespace tahlos {

namespace {

using nlohmann::json;

// A key as one step of a JSON Pointer.
std::string Step(const std::string& key) {
  std::string step;
  for (char c : key) step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return step;
}

bool GrewAtTheEnd(const json& from, const json& to) {
  return to.size() > from.size() && std::equal(from.begin(), from.end(), to.begin());
}

// The operations that turn from into to at path, appended to ops: objects
// key by key; an array that only grew gets "add" on "/path/-" per element;
// any other changed array either element by element or replaced whole,
// whichever is shorter (the last five, shifted by a ball, are one
// replace, not five).
void Diff(const json& from, const json& to, const std::string& path, json& ops) {
  if (from == to) return;
  if (from.is_object() && to.is_object()) {
    for (auto it = from.begin(); it != from.end(); ++it) {
      const std::string at = path + "/" + Step(it.key());
      if (!to.contains(it.key())) {
        ops.push_back({{"op", "remove"}, {"path", at}});
      } else {
        Diff(it.value(), to[it.key()], at, ops);
      }
    }
    for (auto it = to.begin(); it != to.end(); ++it)
      if (!from.contains(it.key())) ops.push_back({{"op", "add"}, {"path", path + "/" + Step(it.key())}, {"value", it.value()}});
    return;
  }
  const json whole = {{"op", "replace"}, {"path", path}, {"value", to}};
  if (from.is_array() && to.is_array()) {
    json elementwise = json::diff(from, to, path);
    if (GrewAtTheEnd(from, to) || elementwise.dump().size() <= whole.dump().size()) {
      for (json& op : elementwise) ops.push_back(std::move(op));
      return;
    }
  }
  ops.push_back(whole);
}

}  // namespace

json WirePatch(const json& from, const json& to) {
  json ops = json::array();
  Diff(from, to, "", ops);
  return ops;
}

WireEncoder::Update WireEncoder::Encode(uint32_t ms, const ShowState& state) {
  Update update{++seq_, StateJson(seq_, ms, state), {}};
  json now = json::parse(update.snapshot);
  now.erase("seq");
  now.erase("ms");
  if (update.seq > 1) {
    const json message = {{"seq", update.seq}, {"ms", ms}, {"patch", WirePatch(last_, now)}};
    update.patch = message.dump();
  }
  last_ = std::move(now);
  return update;
}

}  // namespace tahlos
