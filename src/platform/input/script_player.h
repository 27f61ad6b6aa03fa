// Plays an operator input script (TAHLOS_INPUT) on a host's clock, in either
// host: timed actions at their times, cue-triggered ones the given time after
// their cue. A click becomes a press and a release kClickHoldMs later.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/script.h"

namespace tahlos {

class InputSink;

// Reads and checks the script file TAHLOS_INPUT names: a file that cannot be
// read, one larger than 16 MiB or a bad line is a stop (one line, status 1).
Script ReadScriptFile(const std::string& path);

class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script = {});

  // Every action due by now_ms, in order, with the clock time it was due at.
  using Apply = std::function<void(const ScriptAction&, uint32_t at_ms)>;
  void PlayDue(uint32_t now_ms, const Apply& apply);
  // A cue was named at now_ms: schedules the actions it triggers.
  void CueNamed(std::string_view path, uint32_t now_ms);
  // The clock time of the next scheduled action, if any.
  std::optional<uint64_t> NextDueMs() const;
  // The names of the screenshots the script may ask for.
  std::vector<std::string> ShotNames() const;

 private:
  void Schedule(uint64_t at_ms, const ScriptAction& action);

  std::multimap<uint64_t, ScriptAction> queue_;  // by ms; equal times keep script order
  std::vector<CueTrigger> triggers_;
  std::vector<int> trigger_counts_;
  std::vector<std::string> shot_names_;
};

// Feeds a button, move or key action into the host; a shot goes to shot.
void FeedScripted(InputSink& host, const ScriptAction& action, uint32_t at_ms,
                  const std::function<void(const std::string&)>& shot);

}  // namespace tahlos
