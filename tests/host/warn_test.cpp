/*
 * Captures standard error around Warn, Fail and RuntimeError and compares the exact text. Warn
 * returns to its caller, while the other two write their line and then throw a Halt whose status
 * the tests read. The last test calls Warn from several threads at once to check that a line is
 * written as a unit.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/halt.h"

namespace tahlos {
namespace {

TEST(Warn, SaysOneLineAndGoesOn) {
  testing::internal::CaptureStderr();
  Warn("TAHLOS_SHOTS: cannot write exit.png: no room");
  Warn("");
  // The empty message still costs a line end, hence the second line feed.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TAHLOS_SHOTS: cannot write exit.png: no room\n\n");
}

TEST(Warn, HaltsSayTheirLineTheSameWay) {
  testing::internal::CaptureStderr();
  int failed = 0, runtime = 0;
  try {
    Fail("TAHLOS_VIDEO: unknown value 'x'");
  } catch (const Halt& halt) {
    failed = halt.status;
  }
  try {
    RuntimeError(101, "cue log c.txt", "No space left on device");
  } catch (const Halt& halt) {
    runtime = halt.status;
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(runtime, 101);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TAHLOS_VIDEO: unknown value 'x'\nRuntime error 101: cue log c.txt: No space left on device\n");
}

// The journal's writer and the sound warn from threads of their own: every
// line arrives whole, none cut into another.
TEST(Warn, LinesFromManyThreadsStayWhole) {
  constexpr int kThreads = 4, kLines = 200;
  auto line = [](int thread, int n) {
    // The 400 letters differ by thread, so a piece of another thread's line would show up in the
    // comparison.
    return "thread " + std::to_string(thread) + " line " + std::to_string(n) + " " +
           std::string(400, static_cast<char>('a' + thread));
  };
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop changes it while the threads run.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&line, t] {
      for (int n = 0; n < kLines; ++n) Warn(line(t, n));
    });
  // The capture may be read only after the joins, or late lines would be missing.
  for (auto& thread : threads) thread.join();
  std::istringstream said(testing::internal::GetCapturedStderr());
  std::set<std::string> expected, seen;
  for (int t = 0; t < kThreads; ++t)
    for (int n = 0; n < kLines; ++n) expected.insert(line(t, n));
  for (std::string got; std::getline(said, got);) {
    EXPECT_TRUE(expected.count(got) == 1) << "a broken line: " << got.substr(0, 60);
    seen.insert(got);
  }
  // All 4 * 200 = 800 different lines must have come through.
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tahlos
