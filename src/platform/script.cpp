/*
 * Parses an operator script into timed actions and cue triggers, stopping at the first bad line.
 * ParseScript cuts the text into lines and ParseLine splits each into words: 'at' lines go to
 * script.timed, 'on' lines to script.triggers, and both leave the rest of the line to ParseAction.
 * Errors travel upward as plain text, and ParseScript puts the line number in front. PcKeyFromName
 * turns key names into a character code and a scan code, and LetterScanCode supplies the latter
 * for letters.
 */
#include "platform/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace tahlos {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Each key is its character code, 0 where it has none, then its scan code. Names must be in lower
// case, because PcKeyFromName lowers what it looks up. A size above the number of entries would
// leave empty names, which an empty string would match.
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"enter", {13, 28}},  {"esc", {27, 1}},      {"space", {32, 57}},
    {"tab", {9, 15}},     {"backspace", {8, 14}}, {"f1", {0, 59}},
    {"f2", {0, 60}},      {"f3", {0, 61}},       {"f4", {0, 62}},
    {"f5", {0, 63}},      {"f6", {0, 64}},       {"f7", {0, 65}},
    {"f8", {0, 66}},      {"f9", {0, 67}},       {"f10", {0, 68}},
    {"f11", {0, 133}},    {"f12", {0, 134}},     {"up", {0, 72}},
    {"down", {0, 80}},    {"left", {0, 75}},     {"right", {0, 77}},
    {"home", {0, 71}},    {"end", {0, 79}},      {"pgup", {0, 73}},
    {"pgdn", {0, 81}},    {"ins", {0, 82}},      {"del", {0, 83}},
}};

template <typename T>
bool ParseNumber(std::string_view s, T& value) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// Splits a line into words; a word starting with '#' ends the line, except the
// character argument of "key" (so "key #" types a hash).
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    std::string_view word = line.substr(i, j - i);
    // Only the word right after "key" can be a lone hash: in "at 100 key # # note" the first # is
    // the argument and the second starts the comment. In "key #x" the #x is a comment as well.
    bool key_argument = !words.empty() && words.back() == "key";
    if (word[0] == '#' && !(key_argument && word.size() == 1)) break;
    words.push_back(word);
    i = j;
  }
  return words;
}

std::optional<int> ButtonFromName(std::string_view name) {
  if (name == "left") return kLeftButton;
  if (name == "right") return kRightButton;
  if (name == "middle") return kMiddleButton;
  return std::nullopt;
}

bool ValidShotName(std::string_view name) {
  // With no slash allowed and . and .. refused, the name is a single file name and cannot point
  // into another directory.
  return !name.empty() && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
         });
}

// Parses ACTION from words[at..]; all words must be used.
bool ParseAction(const std::vector<std::string_view>& words, size_t at, ScriptAction& action,
                 std::string& error) {
  // Must come before argc is computed: for "at 100" both at and words.size() are 2, so the
  // unsigned subtraction would wrap round.
  if (at >= words.size()) {
    error = "missing action";
    return false;
  }
  std::string_view verb = words[at];
  size_t argc = words.size() - at - 1;
  auto want = [&](size_t n, std::string_view usage) {
    if (argc == n) return true;
    error = std::string(argc < n ? "missing argument" : "too many arguments") + ", expected '" +
            std::string(usage) + "'";
    return false;
  };
  using Kind = ScriptAction::Kind;
  if (verb == "click" || verb == "press" || verb == "release") {
    if (!want(1, std::string(verb) + " left|right|middle")) return false;
    auto button = ButtonFromName(words[at + 1]);
    if (!button) {
      error = "unknown button '" + std::string(words[at + 1]) + "'";
      return false;
    }
    action.kind = verb == "click" ? Kind::Click : verb == "press" ? Kind::Press : Kind::Release;
    action.button = *button;
    return true;
  }
  if (verb == "move") {
    if (!want(2, "move X Y")) return false;
    int x = 0, y = 0;
    if (!ParseNumber(words[at + 1], x) || !ParseNumber(words[at + 2], y) || x < 0 || x > 639 ||
        y < 0 || y > 479) {
      error = "bad position '" + std::string(words[at + 1]) + " " + std::string(words[at + 2]) +
              "' (x 0..639, y 0..479)";
      return false;
    }
    action.kind = Kind::Move;
    action.x = x;
    action.y = y;
    return true;
  }
  if (verb == "key") {
    if (!want(1, "key K")) return false;
    auto key = PcKeyFromName(words[at + 1]);
    if (!key) {
      error = "unknown key '" + std::string(words[at + 1]) + "'";
      return false;
    }
    action.kind = Kind::Key;
    action.key = *key;
    return true;
  }
  if (verb == "shot") {
    if (!want(1, "shot NAME")) return false;
    if (!ValidShotName(words[at + 1])) {
      error = "bad shot name '" + std::string(words[at + 1]) + "' (letters, digits, _ - .)";
      return false;
    }
    action.kind = Kind::Shot;
    action.name = words[at + 1];
    return true;
  }
  error = "unknown action '" + std::string(verb) + "'";
  return false;
}

bool ParseLine(std::string_view line, Script& script, int number, std::string& error) {
  std::vector<std::string_view> words = Words(line);
  if (words.empty()) return true;
  if (words[0] == "at") {
    TimedAction timed;
    timed.line = number;
    if (words.size() < 2 || !ParseNumber(words[1], timed.at_ms)) {
      error = "expected a time in ms after 'at'";
      return false;
    }
    if (!ParseAction(words, 2, timed.action, error)) return false;
    script.timed.push_back(timed);
    return true;
  }
  if (words[0] == "on") {
    CueTrigger trigger;
    trigger.line = number;
    if (words.size() < 2) {
      error = "expected a cue name after 'on'";
      return false;
    }
    trigger.suffix = words[1];
    // The count and the delay are both optional but stand in this order: "on x 2 +500 click left"
    // moves at from 2 to 3 to 4. No action starts with a digit or a plus, so the first character
    // decides.
    size_t at = 2;
    if (at < words.size() && std::isdigit(static_cast<unsigned char>(words[at][0]))) {
      if (!ParseNumber(words[at], trigger.nth) || trigger.nth < 1) {
        error = "bad cue count '" + std::string(words[at]) + "'";
        return false;
      }
      ++at;
    }
    if (at < words.size() && words[at][0] == '+') {
      // The plus is cut off because from_chars does not accept one; a lone + leaves an empty
      // string, which ParseNumber refuses.
      if (!ParseNumber(words[at].substr(1), trigger.delay_ms)) {
        error = "bad delay '" + std::string(words[at]) + "'";
        return false;
      }
      ++at;
    }
    if (!ParseAction(words, at, trigger.action, error)) return false;
    script.triggers.push_back(trigger);
    return true;
  }
  error = "expected 'at' or 'on', got '" + std::string(words[0]) + "'";
  return false;
}

}  // namespace

// Letters next to each other in a keyboard row have consecutive codes: g is at position 4 of the
// second row, so 30 + 4 = 34. Anything but a letter gives 0.
uint8_t LetterScanCode(char letter) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {16, 30, 44};
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (int row = 0; row < 3; ++row) {
    size_t pos = kRows[row].find(c);
    if (pos != std::string_view::npos) return static_cast<uint8_t>(kFirst[row] + pos);
  }
  return 0;
}

std::optional<PcKey> PcKeyFromName(std::string_view name) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // Space is 32 and falls outside, so it has to be written as "space". The letter's case is kept
    // in the character: "A" gives 65 and "a" 97, both with scan code 30.
    if (c < 33 || c > 126) return std::nullopt;
    return PcKey{c, LetterScanCode(name[0])};
  }
  std::string lower = Lower(name);
  for (const NamedKey& k : kNamedKeys)
    if (k.name == lower) return k.key;
  bool ctrl = lower.starts_with("ctrl+");
  bool alt = lower.starts_with("alt+");
  // The length test admits one character after the prefix, so "ctrl+f1" is no key.
  if ((ctrl || alt) && lower.size() == (ctrl ? 6u : 5u)) {
    char letter = lower.back();
    if (letter < 'a' || letter > 'z') return std::nullopt;
    uint8_t scan = LetterScanCode(letter);
    // Ctrl turns a..z into 1..26: ctrl+c gives 3 with scan code 46. Alt leaves no character, so
    // alt+x gives 0 and 45.
    if (ctrl) return PcKey{static_cast<uint8_t>(letter - 'a' + 1), scan};
    return PcKey{0, scan};
  }
  return std::nullopt;
}

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  // Cleared first, so nothing of an earlier script stays; after a failure it holds the lines
  // before the bad one.
  script = {};
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    // A carriage return before the newline needs no handling, as Words treats it as a space.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    std::string why;
    if (!ParseLine(line, script, number, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace tahlos
