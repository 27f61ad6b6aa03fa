// Every cue file the show can name: its fixed cues (facts/show_facts.h) and
// the numbers and letters it says by rule (file names after the cue folder's
// prefix, spelled as the show spells them), and the ones that are effects
// rather than words.
#pragma once

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "facts/show_facts.h"

namespace tahlos::test {

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

inline std::vector<std::string> AllCueNames() {
  std::vector<std::string> names;
  for (const char* letter : {"B", "I", "N", "G", "O"}) names.push_back(letter + std::string(facts::kNumberSuffix));
  // Ball numbers, tickets, dice faces and units 1..20; tens 20..100.
  for (int n = 1; n <= 20; ++n) names.push_back(std::to_string(n) + facts::kNumberSuffix);
  for (int n = 20; n <= 100; n += 10) names.push_back(std::to_string(n) + facts::kNumberSuffix);
  // The wheel: "krat" and the bonus count j, the doubling factor 2j (a bonus
  // count beyond 20 needs twenty bonus sectors in one round), the amounts.
  for (int j = 1; j <= 20; ++j) {
    names.push_back(std::to_string(j) + facts::kWheelNumberSuffix);
    names.push_back(std::to_string(2 * j) + facts::kWheelNumberSuffix);
  }
  for (const auto& amount : facts::kWheelAmountCues)
    for (std::string_view cue : amount)
      if (!cue.empty()) names.emplace_back(cue);
  for (const facts::CueFact& cue : facts::kFixedCues) names.emplace_back(cue.name);
  // One file per name, whatever the case.
  std::set<std::string> seen;
  std::vector<std::string> unique;
  for (const std::string& n : names) {
    if (seen.insert(Lower("snd" + n)).second) unique.push_back("snd" + n);
  }
  return unique;
}

// Applause, laughter, the bell, the jingles and the chime: a file whose name
// (without "snd", in any case) is a cue of the show's that is an effect.
inline bool IsEffectName(const std::string& name) {
  return std::any_of(facts::kFixedCues.begin(), facts::kFixedCues.end(), [&](const facts::CueFact& cue) {
    return cue.kind == facts::CueKind::Effect && Lower("snd" + std::string(cue.name)) == Lower(name);
  });
}

}  // namespace tahlos::test
