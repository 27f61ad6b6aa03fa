/*
 * Turns the key names of input scripts into PC key codes, and letters into scan codes. A name is
 * tried as a single character, then against the table of names, then as ctrl+ or alt+ with a
 * letter; one that fits none of these gives no key. Nothing is kept between calls.
 */
#include "platform/input/pc_key.h"

#include <array>
#include <cctype>
#include <string>

namespace tahlos {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct NamedKey {
  std::string_view name;
  PcKey key;
};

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

}  // namespace

uint8_t LetterScanCode(char letter) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Scan codes run on without gaps along each letter row, so the first of each row is enough: 's'
  // is at position 1 of the second row, 30 + 1 = 31.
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
    // A space (32) is refused here and has to be written by its name.
    if (c < 33 || c > 126) return std::nullopt;
    // The character keeps its case while the scan code ignores it: "A" gives {65, 30}, "a" gives
    // {97, 30}.
    return PcKey{c, LetterScanCode(name[0])};
  }
  std::string lower = Lower(name);
  for (const NamedKey& k : kNamedKeys)
    if (k.name == lower) return k.key;
  bool ctrl = lower.starts_with("ctrl+");
  bool alt = lower.starts_with("alt+");
  // The exact length allows one letter after the prefix, so "ctrl+f1" is refused.
  if ((ctrl || alt) && lower.size() == (ctrl ? 6u : 5u)) {
    char letter = lower.back();
    if (letter < 'a' || letter > 'z') return std::nullopt;
    uint8_t scan = LetterScanCode(letter);
    // ctrl+z gives 'z' - 'a' + 1 = 26 with scan code 44.
    if (ctrl) return PcKey{static_cast<uint8_t>(letter - 'a' + 1), scan};
    return PcKey{0, scan};
  }
  return std::nullopt;
}

}  // namespace tahlos
