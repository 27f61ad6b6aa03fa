// TAHLOS_CLOCK_RATE paces the headless clock: the show takes real time at
// the rate asked, and names the same cues at the same clock times as a show
// run as fast as it can.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/subprocess.h"

namespace tahlos::test {
namespace {

constexpr int kShowMs = 40000;  // the part of a show both runs play (TAHLOS_TIMEOUT_MS)

struct Played {
  std::string cues;
  std::chrono::milliseconds took;
};

Played Play(const std::string& dir, const std::optional<std::string>& rate, const std::string& name) {
  RunOptions run;
  run.args = {"2", dir + "/tickets.bin"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "11"},
             {"TAHLOS_JOURNAL", "off"}, {"TAHLOS_TIMEOUT_MS", std::to_string(kShowMs)},
             {"TAHLOS_CUELOG", dir + "/" + name}, {"TAHLOS_CLOCK_RATE", rate}};
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunProgram(TahlosBinary(), run);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(r.status, 3) << "stopped by the timeout: " << r.err;
  return {ReadWholeFile(dir + "/" + name), took};
}

TEST(PacedHeadlessShow, NamesTheSameCuesAtTheRateAsked) {
  const std::string dir = MakeTempDir();
  RunOptions init;
  init.args = {"2", dir + "/tickets.bin", "init"};
  init.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_TIMEOUT_MS", "1"}, {"TAHLOS_JOURNAL", "off"}};
  RunProgram(TahlosBinary(), init);
  const Played fast = Play(dir, std::nullopt, "fast.txt");
  const Played paced = Play(dir, "50", "paced.txt");
  ASSERT_GT(fast.cues.size(), 200u) << "the titles and the first draws";
  EXPECT_EQ(paced.cues, fast.cues);
  // Sleeping cannot end early: the paced run took at least its clock's time / 50.
  EXPECT_GE(paced.took.count(), kShowMs / 50);
}

}  // namespace
}  // namespace tahlos::test
