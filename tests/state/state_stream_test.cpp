// The state stream of whole seeded shows, headless, held against the cue log
// of the same run: every draw, award, wheel result, duel turn and winner and
// the absolute winner appear with the values and at the times the cues say.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "facts/show_facts.h"
#include "support/subprocess.h"

namespace tahlos::test {
namespace {

using nlohmann::json;

// One line of the cue log: the time the cue was played and its file name. The checks use that time
// to look up the state with At, so both logs must count from the same clock.
struct Cue {
  long ms;
  std::string name;  // without the cue folder
};

// Each line is a time in ms, a tab, then the cue's path. The folder is cut off by its length and
// not compared.
std::vector<Cue> ReadCues(const std::string& path) {
  std::vector<Cue> cues;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    cues.push_back({std::stol(line.substr(0, tab)), line.substr(tab + 1 + std::string_view(facts::kCueFolder).size())});
  }
  return cues;
}

// Keeps the states in the order written, which At and FirstFrom rely on. A line that isn't valid
// JSON makes parse throw and so fails the test.
std::vector<json> ReadStates(const std::string& path) {
  std::vector<json> states;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) states.push_back(json::parse(line));
  return states;
}

// The number a cue file is named after, or -1. The first character that isn't a digit must be the
// first dot, so a name like "40.WAV" gives 40, while "4a.WAV", ".WAV" and a name without a dot
// give -1.
int NumberOf(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || name.find_first_not_of("0123456789") != dot) return -1;
  return std::stoi(name.substr(0, dot));
}

bool IsLetter(const std::string& name) {
  return name.size() == 5 && name.substr(1) == facts::kNumberSuffix &&
         std::string("BINGO").find(name[0]) != std::string::npos;
}

// The last state written at or before ms (the state the show was in then).
const json& At(const std::vector<json>& states, long ms) {
  // A time before the first state falls back to that first state. The list must not be empty,
  // which the parameterized test asserts before any check runs.
  const json* found = &states.front();
  for (const json& s : states) {
    // Stopping here needs times that never go down. Of several states with the same time the last
    // one is returned.
    if (s["ms"].get<long>() > ms) break;
    found = &s;
  }
  return *found;
}

// The first state from ms on that satisfies the condition.
template <typename F>
const json* FirstFrom(const std::vector<json>& states, long ms, F condition) {
  for (const json& s : states)
    if (s["ms"].get<long>() >= ms && condition(s)) return &s;
  return nullptr;
}

struct ShowRun {
  std::vector<Cue> cues;
  std::vector<json> states;
};

// Plays a whole show in a fresh directory, with the automatic operator and a fixed seed. Failures
// are reported with EXPECT because gtest's ASSERT macros need a function that returns void.
ShowRun RunShow(int tickets, uint64_t seed, const std::vector<std::string>& extra_args = {}) {
  const std::string dir = MakeTempDir();
  RunOptions run;
  run.args = {std::to_string(tickets), dir + "/tickets.bin", "init"};
  run.args.insert(run.args.end(), extra_args.begin(), extra_args.end());
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", std::to_string(seed)},
             {"TAHLOS_CUELOG", dir + "/cues.txt"}, {"TAHLOS_STATE", dir + "/state.jsonl"}};
  const RunResult result = RunProgram(TahlosBinary(), run);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return {ReadCues(dir + "/cues.txt"), ReadStates(dir + "/state.jsonl")};
}

constexpr const auto& kFigureCues = facts::kFigureCues;
// In the same order as kFigureCues and the state's "figures" array, so one index k serves all
// three.
constexpr int kFigurePrizes[] = {200000, 300000, 400000, 200000, 500000, 500000, 1000000, 700000};

// The tickets announced by "ticket number" and a number, from cue i on, while
// the award goes on (announcements and applause).
std::vector<int> Announced(const std::vector<Cue>& cues, size_t i) {
  std::vector<int> tickets;
  for (; i + 1 < cues.size(); ++i) {
    if (cues[i].name == facts::kTicketNumber) {
      tickets.push_back(NumberOf(cues[i + 1].name));
      // Steps over the number cue just read; the loop's own increment then moves to the next
      // announcement.
      ++i;
    } else if (cues[i].name != facts::kApplause) {
      break;
    }
  }
  return tickets;
}

// Rebuilds the drawn numbers from the spoken cues and compares them with the states, draw by draw
// and then as a whole.
void CheckDraws(const ShowRun& r) {
  std::vector<int> called;
  long previous_letter = -1;
  for (size_t i = 0; i < r.cues.size(); ++i) {
    if (!IsLetter(r.cues[i].name)) continue;
    const bool b = r.cues[i].name[0] == 'B';
    int number = NumberOf(r.cues.at(i + 1).name);
    // Outside the letter B a number can be spoken as two cues: 40 then 7 gives 47. If the next cue
    // isn't a number from 1 to 9, NumberOf's result is ignored and 40 stands.
    if (!b && number < 100 && i + 2 < r.cues.size()) {
      const int units = NumberOf(r.cues[i + 2].name);
      if (units >= 1 && units <= 9) number += units;
    }
    called.push_back(number);
    const size_t n = called.size();
    // The first state that counts at least n draws is the one in which draw n appeared, so its
    // time and its ball can be checked together.
    const json* s = FirstFrom(r.states, 0, [&](const json& x) { return x["draws"].get<size_t>() >= n; });
    ASSERT_NE(s, nullptr) << "draw " << n;
    // Once its number is painted, as it rises: before its letter is said.
    EXPECT_LT((*s)["ms"].get<long>(), r.cues[i].ms) << "draw " << n << " appears before its letter cue";
    EXPECT_GT((*s)["ms"].get<long>(), previous_letter) << "draw " << n << " appears after the last ball's letter";
    previous_letter = r.cues[i].ms;
    EXPECT_EQ((*s)["ball"]["number"], number);
    EXPECT_EQ((*s)["ball"]["letter"], std::string(1, r.cues[i].name[0]));
    // Newest first and at most five: after 12, 47 and 33 the state must list 33, 47, 12.
    std::vector<int> last(called.rbegin(), called.rbegin() + std::min<size_t>(5, n));
    EXPECT_EQ((*s)["last"].get<std::vector<int>>(), last);
  }
  EXPECT_EQ(r.states.back()["called"].get<std::vector<int>>(), called);
}

void CheckAwards(const ShowRun& r) {
  int draws = 0;
  for (size_t i = 0; i < r.cues.size(); ++i) {
    if (IsLetter(r.cues[i].name)) ++draws;
    for (int k = 0; k < 8; ++k) {
      if (r.cues[i].name != kFigureCues[k]) continue;
      const std::vector<int> winners = Announced(r.cues, i + 1);
      ASSERT_FALSE(winners.empty()) << kFigureCues[k];
      const json& f = r.states.back()["figures"][k];
      EXPECT_TRUE(f["won"].get<bool>());
      EXPECT_EQ(f["draw"], draws) << kFigureCues[k];
      // An ASSERT, because the loop below indexes "paid" by the number of announced winners.
      ASSERT_EQ(f["paid"].size(), winners.size()) << kFigureCues[k];
      for (size_t w = 0; w < winners.size(); ++w) {
        EXPECT_EQ(f["paid"][w]["ticket"], winners[w]);
        EXPECT_EQ(f["paid"][w]["prize"], kFigurePrizes[k]);
      }
      // Won from its cue on, not before.
      EXPECT_FALSE(At(r.states, r.cues[i].ms - 1)["figures"][k]["won"].get<bool>()) << kFigureCues[k];
      EXPECT_TRUE(At(r.states, r.cues[i].ms)["figures"][k]["won"].get<bool>()) << kFigureCues[k];
    }
  }
}

// The result of a wheel round as its closing cues tell it.
std::string WheelResult(const std::vector<Cue>& cues, size_t i) {
  for (; i < cues.size(); ++i) {
    const std::string& n = cues[i].name;
    if (n == facts::kPlus) {
      const int thousands = NumberOf(cues[i + 1].name);
      // Only the first number cue after the plus is read, so 40 stands for "45.000", while 20
      // gives "20.000".
      return thousands == 40 ? "45.000" : std::to_string(thousands) + ".000";
    }
    if (n == facts::kTimesTheMoney) return "2x";
    if (n == facts::kBankruptLaughter) return "BANKROT";
  }
  return "";
}

// A round opens with the chime, the "plays" cue and the ticket's number, and ends at the first
// applause or bankrupt laughter. The state at that closing cue must already hold the result.
void CheckWheels(const ShowRun& r) {
  int rounds = 0;
  for (size_t i = 0; i < r.cues.size(); ++i) {
    if (r.cues[i].name != facts::kWheelChime) continue;
    ++rounds;
    ASSERT_EQ(r.cues[i + 1].name, facts::kPlays);
    const int ticket = NumberOf(r.cues[i + 2].name);
    const json& spinning = At(r.states, r.cues[i + 2].ms);
    EXPECT_EQ(spinning["mode"], "wheel");
    EXPECT_EQ(spinning["wheel"]["ticket"], ticket);
    int bonuses = 0;
    size_t end = i + 3;
    for (; end < r.cues.size() && r.cues[end].name != facts::kApplause && r.cues[end].name != facts::kBankruptLaughter;
         ++end)
      if (r.cues[end].name == facts::kBonus) ++bonuses;
    const json& done = At(r.states, r.cues[end].ms);
    ASSERT_FALSE(done["wheel"].is_null());
    EXPECT_TRUE(done["wheel"]["done"].get<bool>());
    EXPECT_EQ(done["wheel"]["results"].back(), WheelResult(r.cues, i));
    // Each bonus cue adds one to the multiplier, so a round with two bonuses ends at 3.
    EXPECT_EQ(done["wheel"]["multiplier"], 1 + bonuses);
    // The money at the chime is the balance before the round; the "money" array is indexed by
    // ticket number less one.
    const long money_before = At(r.states, r.cues[i].ms)["money"][ticket - 1]["money"];
    const long money_after = done["money"][ticket - 1]["money"];
    EXPECT_EQ(done["wheel"]["change"].get<long>(), money_after - money_before);
  }
  // Without this a show with no wheel round would pass without checking anything.
  EXPECT_GT(rounds, 0);
}

void CheckDuels(const ShowRun& r) {
  int draws = 0;
  for (size_t i = 0; i < r.cues.size(); ++i) {
    if (IsLetter(r.cues[i].name)) ++draws;
    if (r.cues[i].name != facts::kDuelJingle) continue;
    // One more bell for every 20 draws: 1 up to draw 19, 2 from draw 20, 3 from draw 40.
    const int bells = draws / 20 + 1;
    const int first = NumberOf(r.cues[i + 2].name);
    // Without an "and" cue a single ticket plays, and the state lists it as both first and second.
    const int second = r.cues[i + 3].name == facts::kAnd ? NumberOf(r.cues[i + 4].name) : first;
    int wrong = 0;
    size_t j = i + 3;
    for (; r.cues[j].name != facts::kRightBell; ++j) {
      if (r.cues[j].name != facts::kWrongBell) continue;
      ++wrong;
      const json& s = At(r.states, r.cues[j].ms);
      EXPECT_EQ(s["mode"], "duel");
      EXPECT_EQ(s["duel"]["wrong"], wrong);
      // The turn passes on each wrong guess: with tickets 3 and 8, ticket 8 is on turn after one
      // and ticket 3 after two.
      EXPECT_EQ(s["duel"]["on_turn"], wrong % 2 == 0 || first == second ? first : second) << "after wrong guess " << wrong;
    }
    const json& rung = At(r.states, r.cues[j].ms);
    const int winner = wrong % 2 == 0 || first == second ? first : second;
    EXPECT_EQ(rung["duel"]["bells"], bells);
    EXPECT_EQ(rung["duel"]["tickets"], json::array({first, second}));
    EXPECT_EQ(rung["duel"]["winner"], winner);
    // Every wrong guess opened one, and the right guess one more.
    EXPECT_EQ(rung["duel"]["opened"].size(), static_cast<size_t>(wrong + 1));
    const json& paid = At(r.states, r.cues.at(j + 1).ms);  // the applause after the prize
    // With 2 bells and 1 wrong guess this is 2 * 2 * 5000 = 20000; with no wrong guess it is
    // 30000.
    EXPECT_EQ(paid["duel"]["prize"].get<long>(), long{bells} * (bells - wrong + 1) * 5000);
  }
}

void CheckAbsoluteWinner(const ShowRun& r) {
  size_t i = 0;
  while (i < r.cues.size() && r.cues[i].name != facts::kAbsoluteWinner) ++i;
  ASSERT_LT(i, r.cues.size());
  // A tie announces several tickets, so the winners are compared as a list.
  const std::vector<int> winners = Announced(r.cues, i + 1);
  const json& last = r.states.back();
  EXPECT_EQ(last["absolute"]["tickets"].get<std::vector<int>>(), winners);
  long most = 0;
  for (const json& t : last["money"]) most = std::max(most, t["money"].get<long>());
  EXPECT_EQ(last["absolute"]["money"], most);
  EXPECT_EQ(last["leaders"].get<std::vector<int>>(), winners);
  EXPECT_EQ(At(r.states, r.cues[i].ms)["mode"], "absolute");
  EXPECT_EQ(last["mode"], "credits");
}

// The credits from their start, which clears the screen well before their
// first card and its cue, whether or not the last pause was seen.
void CheckCredits(const ShowRun& r) {
  const auto first_card =
      std::find_if(r.cues.begin(), r.cues.end(), [](const Cue& c) { return c.name == facts::kCreditsEnd; });
  ASSERT_NE(first_card, r.cues.end());
  const json* credits = FirstFrom(r.states, 0, [](const json& s) { return s["mode"] == "credits"; });
  ASSERT_NE(credits, nullptr);
  EXPECT_LT((*credits)["ms"].get<long>(), first_card->ms - 1500);
}

struct Show {
  int tickets;
  uint64_t seed;
};

class StateOfWholeShow : public ::testing::TestWithParam<Show> {};

TEST_P(StateOfWholeShow, FollowsTheCueLog) {
  const ShowRun r = RunShow(GetParam().tickets, GetParam().seed);
  ASSERT_FALSE(r.states.empty());
  EXPECT_EQ(r.states.front()["mode"], "titles");
  for (size_t i = 1; i < r.states.size(); ++i) {
    EXPECT_LE(r.states[i - 1]["ms"], r.states[i]["ms"]);
    // The stream should write a line only when something changed, so neighbours must differ.
    EXPECT_NE(r.states[i - 1], r.states[i]) << "a line without a change at " << r.states[i]["ms"];
  }
  CheckDraws(r);
  CheckAwards(r);
  CheckWheels(r);
  CheckDuels(r);
  CheckAbsoluteWinner(r);
  CheckCredits(r);
}

// In the show of seed 9 with one ticket the operator's right click is down
// as the last pause begins, so that pause passes unseen.
INSTANTIATE_TEST_SUITE_P(Seeds, StateOfWholeShow,
                         ::testing::Values(Show{4, 1}, Show{1, 3}, Show{20, 7}, Show{12, 99}, Show{1, 9}));

TEST(StateStream, ShowsStartingCreditsAsSuch) {
  // Both extra arguments name ticket 2, so it alone must show a starting credit, 500000 in all,
  // still listed in the last state.
  const ShowRun r = RunShow(3, 5, {"=2", "=2"});
  const json& last = r.states.back();
  EXPECT_EQ(last["money"][0]["credit"], 0);
  EXPECT_EQ(last["money"][1]["credit"], 500000);
  EXPECT_EQ(last["money"][2]["credit"], 0);
}

}  // namespace
}  // namespace tahlos::test
