// Every cue file the show can name, from its rules (file names after the cue
// folder's prefix, spelled as the show spells them), and the ones that are
// effects rather than words.
#pragma once

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace tahlos::test {

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

inline std::vector<std::string> AllCueNames() {
  std::vector<std::string> names;
  for (const char* letter : {"B", "I", "N", "G", "O"}) names.push_back(std::string(letter) + ".WAV");
  // Ball numbers, tickets, dice faces and units 1..20; tens 20..100.
  for (int n = 1; n <= 20; ++n) names.push_back(std::to_string(n) + ".WAV");
  for (int n = 20; n <= 100; n += 10) names.push_back(std::to_string(n) + ".WAV");
  // The wheel: "krat" and the bonus count j, the doubling factor 2j (a bonus
  // count beyond 20 needs twenty bonus sectors in one round).
  for (int j = 1; j <= 20; ++j) {
    names.push_back(std::to_string(j) + ".wav");
    names.push_back(std::to_string(2 * j) + ".wav");
  }
  const char* fixed[] = {
      "kppt.wav",     "cekajici.wav", "POZOR.WAV",   "1LINIE.WAV",  "4ROHY.WAV",    "2LINIE.WAV",
      "SLOUPEC.WAV",  "CEN_KRIZ.WAV", "DIA_KRIZ.WAV", "MOZAIKA.WAV", "KOSTKA.WAV",  "BINGO.WAV",
      "LOSCISLO.WAV", "HOZENO.WAV",   "potlesk.wav", "cililink.WAV", "soutezi.WAV", "a.WAV",
      "ZVONEK.WAV",   "Smich.WAV",    "kolostes.WAV", "nevadi.wav",  "TocDal.wav",  "bonus.wav",
      "plus.wav",     "15.wav",       "30.wav",      "40.wav",      "5.wav",        "60.wav",
      "tisic.wav",    "krat.wav",     "2xhotovo.wav", "smich.wav",   "Absolut.wav", "velmark.WAV",
      "hru.WAV",      "autor.WAV",    "vorkan.WAV",  "dve.wav",     "zabavu.WAV",   "konec.WAV",
      "opravdu.WAV",
  };
  names.insert(names.end(), std::begin(fixed), std::end(fixed));
  // One file per name, whatever the case.
  std::set<std::string> seen;
  std::vector<std::string> unique;
  for (const std::string& n : names) {
    if (seen.insert(Lower("snd" + n)).second) unique.push_back("snd" + n);
  }
  return unique;
}

// Applause, laughter, the bell, the jingles and the chime.
inline bool IsEffectName(const std::string& name) {
  static const std::set<std::string> kEffects = {"sndpotlesk.wav", "sndsmich.wav",    "sndzvonek.wav",
                                                 "sndcililink.wav", "sndkppt.wav", "sndkolostes.wav"};
  return kEffects.count(Lower(name)) > 0;
}

}  // namespace tahlos::test
