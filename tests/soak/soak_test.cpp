// Many whole shows of the real program with the automatic operator: every one
// must reach the end of the closing credits with status 0 and nothing on
// standard error (so, in the sanitizer build, no error and no leak). Seeds and
// ticket counts come from a fixed base, so a failing show can be run again by
// the command its message gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/subprocess.h"

namespace tahlos {
namespace {

constexpr int kBatches = 10;
constexpr int kShowsPerBatch = 20;
constexpr uint64_t kBase = 0x7A4105;

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

struct Show {
  uint64_t seed;  // a time of day in ms
  int tickets;    // 1..20
};

Show NthShow(int n) {
  const uint64_t r = SplitMix(kBase + static_cast<uint64_t>(n));
  return {r % 86400000u, static_cast<int>((r >> 32) % 20) + 1};
}

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class Soak : public testing::TestWithParam<int> {};

TEST_P(Soak, EveryShowReachesTheEndOfTheCredits) {
  for (int i = 0; i < kShowsPerBatch; ++i) {
    const int n = GetParam() * kShowsPerBatch + i;
    const Show show = NthShow(n);
    const std::string dir = test::MakeTempDir();
    test::RunOptions o;
    o.args = {std::to_string(show.tickets), "t.bin", "init"};
    o.cwd = dir;
    o.env = {{"TAHLOS_VIDEO", "headless"},
             {"TAHLOS_OPERATOR", "auto"},
             {"TAHLOS_SEED", std::to_string(show.seed)},
             {"TAHLOS_CUELOG", dir + "/cues.txt"},
             {"TAHLOS_INPUT", std::nullopt},
             {"TAHLOS_SHOTS", std::nullopt},
             {"TAHLOS_RECORD", std::nullopt},
             {"TAHLOS_TIMEOUT_MS", std::nullopt}};
    const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
    const std::string again = "show " + std::to_string(n) + ": TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED=" +
                              std::to_string(show.seed) + " tahlos " + std::to_string(show.tickets) + " t.bin init";
    EXPECT_EQ(r.status, 0) << again << "\n" << r.err;
    EXPECT_EQ(r.err, "") << again;
    const std::string last = LastLine(test::ReadWholeFile(dir + "/cues.txt"));
    EXPECT_TRUE(last.ends_with("\\sndopravdu.WAV")) << again << "\nlast cue: " << last;
    EXPECT_EQ(test::ReadWholeFile(dir + "/t.bin").size(), 25u * static_cast<size_t>(show.tickets)) << again;
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, Soak, testing::Range(0, kBatches));

TEST(SoakShows, CoverEveryTicketCountFromAFixedBase) {
  bool seen[21] = {};
  for (int n = 0; n < kBatches * kShowsPerBatch; ++n) {
    const Show show = NthShow(n);
    ASSERT_GE(show.tickets, 1);
    ASSERT_LE(show.tickets, 20);
    seen[show.tickets] = true;
  }
  for (int count = 1; count <= 20; ++count) EXPECT_TRUE(seen[count]) << count << " tickets never played";
}

}  // namespace
}  // namespace tahlos
