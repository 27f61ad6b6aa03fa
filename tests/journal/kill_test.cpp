// Shows killed (SIGKILL, now and then SIGTERM) at random moments, then started again: each one goes on from
// its last journaled draw as the show that was never killed, runs to the end
// of the credits and leaves no journal and no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "show_run.h"

namespace tahlos::test {
namespace {

constexpr int kKillsPerShow = 20;

struct Case {
  uint64_t seed;
  int tickets;
};

void SleepUs(int64_t us) {
  timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  while (nanosleep(&t, &t) != 0) {
  }
}

// The cues a show taken up from journal z (none: a new show) must name
// first: the whole show's from the journaled stop on, up to its next bonus
// round.
std::vector<std::string> Expected(const std::vector<Cue>& whole, const std::optional<journal::Record>& z) {
  if (!z) return Paths(whole, 0, whole.size());
  const size_t from = ResumedFrom(whole, *z);
  size_t to = from;
  while (to < whole.size() && !IsBonusCue(whole[to].path)) ++to;
  return Paths(whole, from, to);
}

class Kill : public testing::TestWithParam<Case> {};

TEST_P(Kill, TheShowGoesOnFromItsLastJournaledDraw) {
  const Case c = GetParam();
  const std::string dir = NewShowDir(c.tickets);
  const std::string tickets = ReadWholeFile(dir + "/t.bin");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunShow(Show(dir, c.tickets, c.seed)).status, 0);
  const int64_t whole_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const std::vector<Cue> whole = ReadCues(dir + "/cues.txt");

  std::mt19937_64 moments(c.seed);
  int resumed_mid_game = 0;
  for (int k = 0; k < kKillsPerShow; ++k) {
    // Every other kill waits for the first journal, so a busy machine still
    // kills most shows in the middle of their game.
    const bool in_game = k % 2 == 1;
    const int64_t at = std::uniform_int_distribution<int64_t>(0, in_game ? whole_us / 4 : whole_us)(moments);
    SCOPED_TRACE("kill " + std::to_string(k) + " " + std::to_string(at) + " us " +
                 (in_game ? "after the first journal" : "after the start") + " (the whole show " +
                 std::to_string(whole_us) + " us)");
    const std::string run_dir = MakeTempDir();
    WriteWholeFile(run_dir + "/t.bin", tickets);
    ShowRun run = Show(run_dir, c.tickets, c.seed);
    const int pid = StartShow(run);
    while (in_game && !std::filesystem::exists(JournalPath(run_dir)) && !std::filesystem::exists(run_dir + "/shots/exit.png"))
      SleepUs(200);
    SleepUs(at);
    // Now and then a polite end: SIGTERM removes a journal write in progress.
    const bool term = k % 5 == 4;
    kill(pid, term ? SIGTERM : SIGKILL);
    WaitProgram(pid);
    if (term) {
      EXPECT_TRUE(FilesStarting(run_dir, ".t.bin.show.").empty()) << "SIGTERM left a temporary file";
    }

    // A journal on disk is always one whole draw.
    const bool journaled = std::filesystem::exists(JournalPath(run_dir));
    const std::optional<journal::Record> z = ReadJournal(JournalPath(run_dir));
    ASSERT_EQ(z.has_value(), journaled) << "a torn or damaged journal";
    if (z && !z->game.Bingo) ++resumed_mid_game;

    run.resume = "yes";
    const RunResult r = RunShow(run);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Cue> cues = ReadCues(run_dir + "/cues.txt");
    ASSERT_FALSE(cues.empty());
    EXPECT_TRUE(cues.back().path.ends_with("\\sndopravdu.WAV")) << "the credits ran to their end";
    const std::vector<std::string> expected = Expected(whole, z);
    ASSERT_GE(cues.size(), expected.size());
    EXPECT_EQ(Paths(cues, 0, expected.size()), expected)
        << (z ? "after draw " + std::to_string(z->Draws()) : std::string("a new show"));
    EXPECT_FALSE(std::filesystem::exists(JournalPath(run_dir)));
    EXPECT_TRUE(FilesStarting(run_dir, ".t.bin.show").empty()) << "a temporary file left behind";
    EXPECT_EQ(ReadWholeFile(run_dir + "/t.bin"), tickets);
  }
  EXPECT_GE(resumed_mid_game, kKillsPerShow / 4) << "too few kills in the middle of the game";
}

INSTANTIATE_TEST_SUITE_P(Shows, Kill,
                         testing::Values(Case{51001, 1}, Case{52002, 4}, Case{53003, 9}, Case{54004, 13},
                                         Case{55005, 17}, Case{56006, 20}),
                         [](const testing::TestParamInfo<Case>& run) {
                           return "seed" + std::to_string(run.param.seed) + "_" + std::to_string(run.param.tickets) +
                                  "tickets";
                         });

}  // namespace
}  // namespace tahlos::test
