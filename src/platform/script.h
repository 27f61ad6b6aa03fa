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

namespace tahlos {

// Mouse button bits as the driver reports them.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// One key press as the PC keyboard gives it: the character (code page 852) and
// the scan code. An extended key has character 0; the program then reads 0 and
// the scan code.
struct PcKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

// A key by its script name: one printable character, or enter, esc, space,
// tab, backspace, ctrl+a..ctrl+z, alt+a..alt+z, f1..f12, up, down, left,
// right, home, end, pgup, pgdn, ins, del (names in any case).
std::optional<PcKey> PcKeyFromName(std::string_view name);
// The scan code of a letter key a..z (either case), 0 for other characters.
uint8_t LetterScanCode(char letter);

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

// A click holds the button this long.
constexpr uint32_t kClickHoldMs = 50;

// Parses a whole script. On the first bad line returns false and sets error
// to "line N: reason".
bool ParseScript(std::string_view text, Script& script, std::string& error);

}  // namespace tahlos
