// Small ticket fixtures for the game tests.
#pragma once

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals.h"
#include "screen/zvuky.h"

namespace tahlos::test {

// A valid ticket: column c holds five distinct numbers of its letter.
inline TLos PlatnyLos(int varianta = 0) {
  TLos los{};
  for (int c = 1; c <= 5; ++c) {
    for (int r = 1; r <= 5; ++r) {
      los[c][r] = static_cast<uint8_t>((c - 1) * MaxCislo + (r - 1 + 5 * varianta + c) % MaxCislo + 1);
    }
  }
  return los;
}

// A valid ticket dealt at random, as a generator would.
inline TLos NahodnyLos(std::mt19937& gen) {
  TLos los{};
  for (int c = 1; c <= 5; ++c) {
    std::vector<int> cisla(MaxCislo);
    std::iota(cisla.begin(), cisla.end(), (c - 1) * MaxCislo + 1);
    std::shuffle(cisla.begin(), cisla.end(), gen);
    for (int r = 1; r <= 5; ++r) los[c][r] = static_cast<uint8_t>(cisla[r - 1]);
  }
  return los;
}

// Marks the cells drawn as 'X' in a picture of five rows (top first), each
// five characters for the columns B..O, rows separated by blanks:
// "X...X ..... ..X.. ..... X...X" marks the corners and the centre.
inline TLos Obrazek(std::string_view obraz, int varianta = 0) {
  TLos los = PlatnyLos(varianta);
  int r = 1, c = 1;
  for (char ch : obraz) {
    if (ch == ' ') {
      ++r;
      c = 1;
      continue;
    }
    if (ch == 'X') los[c][r] = static_cast<uint8_t>(los[c][r] + Pricti);
    ++c;
  }
  return los;
}

inline constexpr std::string_view Plny = "XXXXX XXXXX XXXXX XXXXX XXXXX";
inline constexpr std::string_view Prazdny = "..... ..... ..... ..... .....";

inline std::string Cue(std::string_view jmeno) { return std::string(Cesta) + std::string(jmeno); }

inline std::vector<std::string> Cues(std::initializer_list<std::string_view> jmena) {
  std::vector<std::string> v;
  for (auto j : jmena) v.push_back(Cue(j));
  return v;
}

// The cues that name a figure, in order.
inline std::vector<std::string> FigureCues(const std::vector<std::string>& cues) {
  static const std::vector<std::string> figury =
      Cues({"1LINIE.WAV", "4ROHY.WAV", "2LINIE.WAV", "SLOUPEC.WAV", "CEN_KRIZ.WAV", "DIA_KRIZ.WAV",
            "BINGO.WAV", "MOZAIKA.WAV", "KOSTKA.WAV"});
  std::vector<std::string> v;
  for (const auto& c : cues) {
    if (std::find(figury.begin(), figury.end(), c) != figury.end()) v.push_back(c);
  }
  return v;
}

}  // namespace tahlos::test
