// The operator input script of headless runs: one event a line,
//   at MS ACTION              at clock time MS
//   on CUE [N] [+MS] ACTION   MS after the N-th cue whose path ends with CUE
// ACTION: click|press|release left|right|middle, move X Y, key K, shot NAME.
// A word starting with '#' begins a comment, except a lone '#' after key
// ("key #" types a hash).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/pc_key.h"

namespace tahlos {

struct ScriptAction {
  enum class Kind { Click, Press, Release, Move, Key, Shot };
  Kind kind = Kind::Click;
  int button = 0;    // Click, Press, Release: a button bit
  int x = 0, y = 0;  // Move
  PcKey key;         // Key
  std::string name;  // Shot
};

struct TimedAction {
  uint32_t at_ms = 0;
  ScriptAction action;
  int line = 0;
};

struct CueTrigger {
  std::string suffix;     // matched case-sensitively against the end of the path
  int nth = 1;            // the N-th matching cue fires
  uint32_t delay_ms = 0;  // this long after the cue
  ScriptAction action;
  int line = 0;
};

struct Script {
  std::vector<TimedAction> timed;
  std::vector<CueTrigger> triggers;
};


// Parses a whole script. On the first bad line returns false and sets error
// to "line N: reason".
bool ParseScript(std::string_view text, Script& script, std::string& error);

}  // namespace tahlos
