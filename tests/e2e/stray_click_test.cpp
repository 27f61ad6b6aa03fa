// A click that nothing reads in time must not act later. Each case puts one
// stray click into a seeded headless show at a moment when nothing polls the
// mouse; the show must go exactly as without it: the same cues at the same
// times, the same money. The show is played by a scripted operator who keeps
// still for a while around the stray click, so that the click is alone when
// the mouse is next read.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "entry/tahlos.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ReadWholeFile;
using test::ScopedEnv;

struct Cue {
  uint32_t ms;
  std::string name;  // the path without the cue prefix
  bool operator==(const Cue&) const = default;
};

struct Played {
  int status = -1;
  std::vector<Cue> cues;
  std::vector<int32_t> money;  // tickets 1..n
};

constexpr int kTickets = 6;
constexpr const char* kSeed = "20261224";

std::vector<Cue> ReadCues(const std::string& path) {
  std::vector<Cue> cues;
  std::istringstream in(ReadWholeFile(path));
  const std::string prefix = "d:\\tp70\\snd";
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string name = line.substr(tab + 1);
    if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
    cues.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, tab))), name});
  }
  return cues;
}

// An operator who does not look at the screen: a right click every 700 ms
// (none inside the quiet window), Space every 1400 ms, and in each duel a
// left click on bell 2, 3, ... 6, 1 and round again, one every 900 ms.
std::string BlindOperator(uint32_t quiet_from = 0, uint32_t quiet_to = 0) {
  std::string script;
  for (uint32_t t = 100; t < 1'200'000; t += 700) {
    if (t < quiet_from || t > quiet_to) script += "at " + std::to_string(t) + " click right\n";
    if (t % 1400 == 100) script += "at " + std::to_string(t + 100) + " key space\n";
  }
  for (int duel = 1; duel <= 5; ++duel) {
    for (int guess = 0; guess < 18; ++guess) {
      const int bell = (guess + 1) % 6;  // from bell 2; the sixth bell's place is right of 595
      const std::string on = "on cililink.WAV " + std::to_string(duel) + " +";
      script += on + std::to_string(800 + 900 * guess) + " move " + std::to_string(bell < 5 ? 270 + 75 * bell : 600) +
                " 100\n";
      script += on + std::to_string(1000 + 900 * guess) + " click left\n";
    }
  }
  return script;
}

// The whole program in this process, headless, with the given input script.
Played Play(const std::string& script) {
  const std::string dir = test::MakeTempDir();
  test::WriteWholeFile(dir + "/input.txt", script);
  ScopedEnv video("TAHLOS_VIDEO", "headless");
  ScopedEnv op("TAHLOS_OPERATOR", std::nullopt);
  ScopedEnv seed("TAHLOS_SEED", kSeed);
  ScopedEnv input("TAHLOS_INPUT", dir + "/input.txt");
  ScopedEnv cuelog("TAHLOS_CUELOG", dir + "/cues.txt");
  ScopedEnv shots("TAHLOS_SHOTS", std::nullopt);
  const std::string tickets = dir + "/t.bin";
  const std::string count = std::to_string(kTickets);
  const char* argv[] = {"tahlos", count.c_str(), tickets.c_str(), "init"};
  testing::internal::CaptureStdout();
  Played p;
  p.status = TahlosMain(4, argv);
  testing::internal::GetCapturedStdout();
  p.cues = ReadCues(dir + "/cues.txt");
  for (int t = 1; t <= kTickets; ++t) p.money.push_back(Score[static_cast<size_t>(t)]);
  return p;
}

// Index of the first cue named `name`.
std::optional<size_t> Find(const std::vector<Cue>& cues, const std::string& name) {
  for (size_t i = 0; i < cues.size(); ++i)
    if (cues[i].name == name) return i;
  return std::nullopt;
}

// The cue of a drawn ball's letter: "B.WAV" .. "O.WAV".
bool IsLetter(const std::string& name) {
  return name.size() == 5 && name.substr(1) == ".WAV" && std::string("BINGO").find(name[0]) != std::string::npos;
}

// The clock time halfway between cue i and the cue after it.
uint32_t Between(const std::vector<Cue>& cues, size_t i) { return (cues.at(i).ms + cues.at(i + 1).ms) / 2; }

struct Click {
  uint32_t at;
  const char* button;
};

struct Window {
  uint32_t from, to;
};

struct Stray {
  const char* what;
  // Where the operator keeps still, found in the cues of a show with no
  // stillness; that show and the one with the stray click both have it.
  std::function<std::optional<Window>(const std::vector<Cue>&)> still;
  // Where the stray click goes, found in the cues of the show without it.
  std::function<std::optional<Click>(const std::vector<Cue>&)> click;
};

std::optional<size_t> NthLetter(const std::vector<Cue>& c, int n) {
  for (size_t i = 0; i < c.size(); ++i)
    if (IsLetter(c[i].name) && --n == 0) return i;
  return std::nullopt;
}

const Stray kStrays[] = {
    {"the second click of a double click on a bell in the duel, while the bell opens",
     // A wrong guess: the laugh comes when the opened bell is gone.
     [](const std::vector<Cue>& c) -> std::optional<Window> {
       const auto laugh = Find(c, "Smich.WAV");
       if (!laugh) return std::nullopt;
       return Window{c[*laugh].ms - 1500, c[*laugh].ms + 1500};
     },
     [](const std::vector<Cue>& c) -> std::optional<Click> {
       const auto laugh = Find(c, "Smich.WAV");
       if (!laugh) return std::nullopt;
       return Click{c[*laugh].ms - 100, "left"};
     }},
    {"a left click while ball 20 rises, just before the duel",
     [](const std::vector<Cue>& c) -> std::optional<Window> {
       const auto ball19 = NthLetter(c, 19);
       if (!ball19) return std::nullopt;
       return Window{c[*ball19].ms + 1, c[*ball19].ms + 4000};
     },
     [](const std::vector<Cue>& c) -> std::optional<Click> {
       const auto ball20 = NthLetter(c, 20);
       if (!ball20) return std::nullopt;
       return Click{c[*ball20].ms - 40, "left"};
     }},
    {"a right click while the wheel spins, before its paused result",
     [](const std::vector<Cue>& c) -> std::optional<Window> {
       // From the draw before the wheel's to the draw after it, well past the paused result.
       const auto wheel = Find(c, "kolostes.WAV");
       const auto before = NthLetter(c, 4), after = NthLetter(c, 6);
       if (!wheel || !before || !after || *after < *wheel) return std::nullopt;
       return Window{c[*before].ms + 1, c[*after].ms + 3000};
     },
     [](const std::vector<Cue>& c) -> std::optional<Click> {
       const auto wheel = Find(c, "kolostes.WAV");
       if (!wheel) return std::nullopt;
       return Click{Between(c, *wheel + 2), "right"};  // after the player's number
     }},
    {"a right click during the opening captions, before the titles' last wait",
     [](const std::vector<Cue>& c) -> std::optional<Window> {
       const auto fun = Find(c, "zabavu.WAV");
       if (!fun) return std::nullopt;
       return Window{0, c[*fun].ms + 1500};
     },
     [](const std::vector<Cue>& c) -> std::optional<Click> {
       const auto two = Find(c, "dve.wav");
       if (!two) return std::nullopt;
       return Click{Between(c, *two), "right"};
     }},
};

std::string FirstDifference(const Played& a, const Played& b) {
  size_t i = 0;
  while (i < a.cues.size() && i < b.cues.size() && a.cues[i] == b.cues[i]) ++i;
  if (i == a.cues.size() && i == b.cues.size()) return "none";
  if (i == a.cues.size()) return "after the last cue";
  return "at cue " + std::to_string(i) + ": " + std::to_string(a.cues[i].ms) + " " + a.cues[i].name;
}

TEST(StrayClick, AClickNothingReadsInTimeChangesNothing) {
  const Played first = Play(BlindOperator());
  ASSERT_EQ(first.status, 0);
  for (const Stray& stray : kStrays) {
    const std::optional<Window> still = stray.still(first.cues);
    ASSERT_TRUE(still) << stray.what << ": the show has no such moment";
    const std::string operator_script = BlindOperator(still->from, still->to);
    const Played plain = Play(operator_script);
    ASSERT_EQ(plain.status, 0) << stray.what;
    const std::optional<Click> click = stray.click(plain.cues);
    ASSERT_TRUE(click) << stray.what << ": the show has no such moment";
    ASSERT_GT(click->at, still->from) << stray.what;
    ASSERT_LT(click->at + 1000, still->to) << stray.what << ": the operator must keep still after the click";
    const std::string line = "at " + std::to_string(click->at) + " click " + click->button + "\n";
    const Played with = Play(operator_script + line);
    EXPECT_EQ(with.status, 0) << stray.what;
    EXPECT_EQ(with.money, plain.money) << stray.what << " (" << line << ")";
    EXPECT_EQ(FirstDifference(plain, with), "none") << stray.what << " (" << line << ")";
  }
}

}  // namespace
}  // namespace tahlos
