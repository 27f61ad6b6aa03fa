// What TAHLOS_STATE (and so the operator's window) says of a show taken up
// from its journal: at the resumed pause the draws, the called numbers, the
// figures and the money as they were, and from the next draw on the same
// course as the show that was never stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "show_run.h"

namespace tahlos::test {
namespace {

using nlohmann::json;

std::vector<json> ReadStates(const std::string& path) {
  std::vector<json> lines;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// What the show has done, without where its waits stand: the clock, the mode
// and the wait's end fall at other moments when the operator's clicks do.
json Course(json line) {
  for (const char* key : {"seq", "ms", "mode", "wait_ends_at", "ticket_shown"}) line.erase(key);
  return line;
}

// What the resumed pause must show as the uninterrupted show did.
json AtThePause(const json& line) {
  json kept;
  for (const char* key : {"tickets", "set", "digests", "pace_ms", "draws", "ball", "last", "called", "figures", "money", "leaders",
                          "absolute"})
    kept[key] = line.at(key);
  return kept;
}

// The course from draw `after` + 1 up to the next bonus round, each change once.
std::vector<json> CourseAfter(const std::vector<json>& lines, int after) {
  std::vector<json> course;
  for (const json& line : lines) {
    if (line.at("draws").get<int>() <= after) continue;
    if (!line.at("wheel").is_null() || !line.at("duel").is_null()) break;
    json c = Course(line);
    if (course.empty() || course.back() != c) course.push_back(std::move(c));
  }
  return course;
}

// The last line of the pause after draw `after` (after the absolute winner
// when 0), in the uninterrupted show.
json PauseOf(const std::vector<json>& lines, int after) {
  json found;
  for (const json& line : lines) {
    const int draws = line.at("draws").get<int>();
    if (after == 0 ? line.at("mode") == "credits" : draws > after) break;
    if (after == 0 || draws == after) found = line;
  }
  return found;
}

struct Case {
  uint64_t seed;
  int tickets;
};

class ResumedState : public testing::TestWithParam<Case> {};

TEST_P(ResumedState, SaysWhatTheShowHadDoneAndGoesOnAsIfNeverStopped) {
  const Case c = GetParam();
  const std::string dir = NewShowDir(c.tickets);
  ShowRun whole = Show(dir, c.tickets, c.seed);
  whole.env.emplace_back("TAHLOS_STATE", dir + "/state.jsonl");
  ASSERT_EQ(RunShow(whole).status, 0);
  const std::vector<Cue> all = ReadCues(dir + "/cues.txt");
  const std::vector<json> states = ReadStates(dir + "/state.jsonl");
  const std::string tickets = ReadWholeFile(dir + "/t.bin");

  for (int after : {1, 20, 0}) {
    SCOPED_TRACE("interrupted after draw " + (after == 0 ? std::string("the last") : std::to_string(after)));
    const size_t next = CueAfterDraw(all, after);
    if (next == all.size()) continue;  // the game ended sooner
    const std::string run_dir = StoppedBefore(all, next, tickets, c.tickets, c.seed);
    const std::optional<journal::Record> z = ReadJournal(JournalPath(run_dir));
    ASSERT_TRUE(z.has_value());
    const std::string journal = ReadWholeFile(JournalPath(run_dir));

    // Nobody at the controls: the show waits under the STOP sign.
    ShowRun paused = Show(run_dir, c.tickets, c.seed);
    paused.resume = "yes";
    paused.auto_operator = false;
    paused.timeout_ms = 30000;
    paused.env.emplace_back("TAHLOS_STATE", run_dir + "/paused.jsonl");
    ASSERT_EQ(RunShow(paused).status, 3);
    const std::vector<json> paused_states = ReadStates(run_dir + "/paused.jsonl");
    ASSERT_FALSE(paused_states.empty());
    const json& now = paused_states.back();
    EXPECT_EQ(now.at("mode"), "paused");
    EXPECT_EQ(now.at("draws").get<int>(), static_cast<int>(z->Draws()));
    EXPECT_EQ(AtThePause(now), AtThePause(PauseOf(states, after)));

    // With the operator: the same course as the whole show's, to the next round.
    WriteWholeFile(JournalPath(run_dir), journal);
    ShowRun resumed = Show(run_dir, c.tickets, c.seed);
    resumed.resume = "yes";
    resumed.env.emplace_back("TAHLOS_STATE", run_dir + "/resumed.jsonl");
    ASSERT_EQ(RunShow(resumed).status, 0);
    const int drawn = static_cast<int>(z->Draws());
    EXPECT_EQ(CourseAfter(ReadStates(run_dir + "/resumed.jsonl"), drawn), CourseAfter(states, drawn));
  }
}

INSTANTIATE_TEST_SUITE_P(Shows, ResumedState, testing::Values(Case{7101, 20}, Case{7505, 4}),
                         [](const testing::TestParamInfo<Case>& run) {
                           return "seed" + std::to_string(run.param.seed) + "_" + std::to_string(run.param.tickets) +
                                  "tickets";
                         });

}  // namespace
}  // namespace tahlos::test
