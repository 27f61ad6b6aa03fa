/*
 * Loads an input script and plays it on a clock the caller supplies. The constructor puts the
 * timed actions into a queue ordered by due time, and CueNamed adds a trigger's action when its
 * cue has come often enough. PlayDue takes the due actions out and hands them to a callback;
 * FeedScripted turns one action into a call on the sink or on the shot function.
 */
#include "platform/input/script_player.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/runtime/halt.h"
#include "platform/input/input_sink.h"

namespace tahlos {

namespace {

constexpr size_t kLargestScript = size_t{16} << 20;

}  // namespace

Script ReadScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("TAHLOS_INPUT: cannot read '" + path + "': " + std::strerror(errno));
  // A device that never ends (/dev/zero) must not fill the memory.
  std::string text;
  char chunk[65536];
  // The last, short read sets the stream's fail state but still delivers bytes, so gcount decides
  // and not the stream. The text may pass the limit by up to one chunk, which is how the check
  // below notices a file that is too large.
  while (text.size() <= kLargestScript && in.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<size_t>(in.gcount()));
  if (text.size() > kLargestScript) Fail("TAHLOS_INPUT: '" + path + "' is larger than 16 MiB");
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) Fail("TAHLOS_INPUT " + error);
  return script;
}

// The triggers are moved out of script first, so the loop for their shot names must go over
// triggers_.
ScriptPlayer::ScriptPlayer(Script script) : triggers_(std::move(script.triggers)) {
  trigger_counts_.assign(triggers_.size(), 0);
  for (const TimedAction& timed : script.timed) {
    Schedule(timed.at_ms, timed.action);
    if (timed.action.kind == ScriptAction::Kind::Shot) shot_names_.push_back(timed.action.name);
  }
  for (const CueTrigger& trigger : triggers_)
    if (trigger.action.kind == ScriptAction::Kind::Shot) shot_names_.push_back(trigger.action.name);
}

// Times are 64 bits wide, so a delay or the hold added near the end of the 32-bit clock does not
// wrap to an early time. A click at 1000 becomes a press at 1000 and a release at 1050.
void ScriptPlayer::Schedule(uint64_t at_ms, const ScriptAction& action) {
  if (action.kind == ScriptAction::Kind::Click) {
    ScriptAction press = action, release = action;
    press.kind = ScriptAction::Kind::Press;
    release.kind = ScriptAction::Kind::Release;
    queue_.emplace(at_ms, press);
    queue_.emplace(at_ms + kClickHoldMs, release);
  } else {
    queue_.emplace(at_ms, action);
  }
}

void ScriptPlayer::PlayDue(uint32_t now_ms, const Apply& apply) {
  while (!queue_.empty() && queue_.begin()->first <= now_ms) {
    // The cast loses nothing, since the loop only takes times up to the 32-bit now_ms.
    const uint32_t at_ms = static_cast<uint32_t>(queue_.begin()->first);
    // Copied because the erase destroys the entry. It is erased before apply runs, so apply may
    // schedule more through CueNamed; what is already due then plays in this same call.
    const ScriptAction action = queue_.begin()->second;
    queue_.erase(queue_.begin());
    apply(action, at_ms);
  }
}

void ScriptPlayer::CueNamed(std::string_view path, uint32_t now_ms) {
  for (size_t i = 0; i < triggers_.size(); ++i) {
    const CueTrigger& trigger = triggers_[i];
    if (!path.ends_with(trigger.suffix)) continue;
    // Equality makes a trigger fire once: with nth 2 the second matching cue schedules the action
    // and the third does nothing.
    if (++trigger_counts_[i] == trigger.nth) Schedule(uint64_t{now_ms} + trigger.delay_ms, trigger.action);
  }
}

std::optional<uint64_t> ScriptPlayer::NextDueMs() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first;
}

std::vector<std::string> ScriptPlayer::ShotNames() const { return shot_names_; }

void FeedScripted(InputSink& host, const ScriptAction& action, uint32_t at_ms,
                  const std::function<void(const std::string&)>& shot) {
  using Kind = ScriptAction::Kind;
  // Only presses and releases pass at_ms on; moves and keys take effect when they are fed.
  switch (action.kind) {
    case Kind::Press: host.FeedButton(action.button, true, at_ms); break;
    case Kind::Release: host.FeedButton(action.button, false, at_ms); break;
    case Kind::Move: host.FeedMotion(action.x, action.y); break;
    case Kind::Key: host.FeedKey(action.key); break;
    case Kind::Shot: shot(action.name); break;
    case Kind::Click: break;  // split into a press and a release when scheduled
  }
}

}  // namespace tahlos
