// A show taken up from its journal: the screen at the pause as the audience
// saw it, and the draws after it those of the show that was never stopped,
// up to the next bonus round (which seeds the generator from the clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "show_run.h"

namespace tahlos::test {
namespace {

struct Case {
  uint64_t seed;
  int tickets;
};

class Resume : public testing::TestWithParam<Case> {};

// Interrupted after draws 1, 5, 20, 26, 50, the one before the last (its
// waiting count up) and the last (0 below).
TEST_P(Resume, TheScreenAndTheDrawsGoOnAsIfNeverStopped) {
  const Case c = GetParam();
  const std::string dir = NewShowDir(c.tickets);
  ShowRun whole = Show(dir, c.tickets, c.seed);
  ASSERT_EQ(RunShow(whole).status, 0);
  const std::vector<Cue> all = ReadCues(dir + "/cues.txt");
  const std::string tickets = ReadWholeFile(dir + "/t.bin");
  const int last = static_cast<int>(std::count_if(all.begin(), all.end(), [](const Cue& q) { return IsLetterCue(q.path); }));

  for (int after : {1, 5, 20, 26, 50, last - 1, 0}) {
    SCOPED_TRACE("interrupted after draw " + (after == 0 ? std::string("the last") : std::to_string(after)));
    // Stop the show while the next ball rises (or as the credits begin):
    // the journal then holds this draw's pause.
    const size_t next = CueAfterDraw(all, after);
    if (next == all.size()) continue;  // the game ended sooner
    const std::string run_dir = StoppedBefore(all, next, tickets, c.tickets, c.seed);
    const std::string journal = ReadWholeFile(JournalPath(run_dir));
    const std::optional<journal::Record> z = ReadJournal(JournalPath(run_dir));
    ASSERT_TRUE(z.has_value());
    const size_t drawn = z->Draws();
    if (after != 0) {
      ASSERT_EQ(drawn, static_cast<size_t>(after));
    } else {
      ASSERT_TRUE(z->game.Bingo);
    }

    // The uninterrupted show's screen at that pause: stopped at its first step.
    ShowRun reference = Show(MakeTempDir(), c.tickets, c.seed);
    WriteWholeFile(reference.dir + "/t.bin", tickets);
    reference.timeout_ms = z->clock_ms;
    ASSERT_EQ(RunShow(reference).status, 3);

    // Taken up with nobody at the controls: it waits paused under the STOP sign.
    ShowRun paused = Show(run_dir, c.tickets, c.seed);
    paused.resume = "yes";
    paused.auto_operator = false;
    paused.timeout_ms = 30000;
    const RunResult p = RunShow(paused);
    ASSERT_EQ(p.status, 3) << p.err;
    EXPECT_TRUE(ReadCues(run_dir + "/cues.txt").empty()) << "no titles, no draw while paused";
    EXPECT_EQ(PixelsDiffer(reference.dir + "/shots/exit.png", run_dir + "/shots/exit.png", UnderStopSign), "");
    EXPECT_EQ(ReadWholeFile(JournalPath(run_dir)), journal);

    // Taken up with the operator: the draws go on as the whole show's did.
    ShowRun resumed = Show(run_dir, c.tickets, c.seed);
    resumed.resume = "yes";
    const RunResult r = RunShow(resumed);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Cue> after_resume = ReadCues(run_dir + "/cues.txt");
    const size_t from = after == 0 ? next : NthLetterCue(all, after + 1);
    size_t to = from;
    while (to < all.size() && !IsBonusCue(all[to].path)) ++to;
    if (after == 0) to = all.size();
    ASSERT_GE(after_resume.size(), to - from);
    EXPECT_EQ(Paths(after_resume, 0, to - from), Paths(all, from, to));
    ASSERT_FALSE(after_resume.empty());
    EXPECT_TRUE(after_resume.back().path.ends_with("\\sndopravdu.WAV"));
    EXPECT_FALSE(std::filesystem::exists(JournalPath(run_dir)));
  }
}

INSTANTIATE_TEST_SUITE_P(Shows, Resume,
                         testing::Values(Case{7101, 20}, Case{7202, 3}, Case{7303, 11}, Case{7404, 1}),
                         [](const testing::TestParamInfo<Case>& run) {
                           return "seed" + std::to_string(run.param.seed) + "_" + std::to_string(run.param.tickets) +
                                  "tickets";
                         });

}  // namespace
}  // namespace tahlos::test
