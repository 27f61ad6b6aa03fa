/*
 * Reads the text of an input script into lists of timed actions and cue triggers. ParseScript cuts
 * the text into lines, and ParseLine splits each into words, reads the time or the cue in front
 * and leaves the rest to ParseAction. Every step reports failure by returning false with a reason
 * in error, and the first failure ends the parse with the line number put before that reason.
 */
#include "platform/input/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace tahlos {

namespace {

// Takes the word only if all of it is a number that fits T: "12x" stops early and fails, and so
// does a leading '+', which std::from_chars does not accept. After a failure value may still have
// changed, so callers must not use it.
template <typename T>
bool ParseNumber(std::string_view s, T& value) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// Splits a line into words; a word starting with '#' ends the line, except the
// character argument of "key" (so "key #" types a hash).
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into the line, so they are valid only as long as the script text is. What
  // outlives the parse is copied into strings.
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
    bool key_argument = !words.empty() && words.back() == "key";
    // Only a lone '#' counts as the key's argument; "key ##" ends the line after "key" and fails
    // for a missing argument.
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

// Slashes are refused, and so are the two names that stand for directories, so a shot name is
// always a single path component.
bool ValidShotName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
         });
}

// Parses ACTION from words[at..]; all words must be used.
bool ParseAction(const std::vector<std::string_view>& words, size_t at, ScriptAction& action,
                 std::string& error) {
  if (at >= words.size()) {
    error = "missing action";
    return false;
  }
  std::string_view verb = words[at];
  // Counts the words after the verb. The check above keeps at below the size, so the subtraction
  // cannot wrap.
  size_t argc = words.size() - at - 1;
  // Checks the exact number of arguments, so extra words on a line are an error and not ignored.
  // It must pass before words[at + 1] is read.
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
    // A click stays one action here; ScriptPlayer::Schedule makes the press and the release of it.
    action.kind = verb == "click" ? Kind::Click : verb == "press" ? Kind::Press : Kind::Release;
    action.button = *button;
    return true;
  }
  if (verb == "move") {
    if (!want(2, "move X Y")) return false;
    int x = 0, y = 0;
    // Read as signed numbers, so that -1 parses and is then refused by the range, with the same
    // message as 640.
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

// Blank lines and lines with only a comment succeed and add nothing. A timed action or trigger is
// added only once its whole line has parsed.
bool ParseLine(std::string_view line, Script& script, int number, std::string& error) {
  std::vector<std::string_view> words = Words(line);
  if (words.empty()) return true;
  if (words[0] == "at") {
    TimedAction timed;
    timed.line = number;
    // at_ms is an unsigned 32-bit number, so a negative time or one above 4294967295 is refused
    // here.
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
    size_t at = 2;
    // No action begins with a digit or '+', so the first character tells the optional parts from
    // the action. In "on bell 2 +500 click left" at goes from 2 to 4, with nth 2 and delay_ms 500.
    if (at < words.size() && std::isdigit(static_cast<unsigned char>(words[at][0]))) {
      // The first cue counts as 1, so a count of 0 would never be reached.
      if (!ParseNumber(words[at], trigger.nth) || trigger.nth < 1) {
        error = "bad cue count '" + std::string(words[at]) + "'";
        return false;
      }
      ++at;
    }
    if (at < words.size() && words[at][0] == '+') {
      // The '+' is cut off because ParseNumber does not take it; a '+' alone leaves an empty word,
      // which fails.
      if (!ParseNumber(words[at].substr(1), trigger.delay_ms)) {
        error = "bad delay '" + std::string(words[at]) + "'";
        return false;
      }
      ++at;
    }
    // The order is fixed: in "on bell +500 2 click left" the 2 is taken for the action and refused
    // as unknown.
    if (!ParseAction(words, at, trigger.action, error)) return false;
    script.triggers.push_back(trigger);
    return true;
  }
  error = "expected 'at' or 'on', got '" + std::string(words[0]) + "'";
  return false;
}

}  // namespace

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  // Starts from an empty script whatever the caller passed in. After a failure it holds the lines
  // before the bad one.
  script = {};
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still parsed, as the text becomes empty only after line was
    // taken. The '\r' of a CRLF file counts as white space in Words.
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
