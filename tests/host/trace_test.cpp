#include "platform/host/trace.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/kernel/graph.h"
#include "screen/cekej.h"
#include "support/headless.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

// The window's trace: a start line, then one line per event stamped with the
// monotonic clock, a present's number read by the probe the program installs.
TEST(Trace, PresentLinesSayWhatTheProbeReadsOffThePicture) {
  const std::string path = test::MakeTempDir() + "/trace.txt";
  HeadlessShow show;
  {
    TraceFile trace(path);
    SetPresentProbe(nullptr);
    trace.Presented(Gr());
    SetPresentProbe([](const Kernel& k) { return k.At(3, 4) + 40; });
    Gr().PutPixel(3, 4, Yellow);
    trace.Presented(Gr());
    trace.Line("button-down", 1, 20);
    SetPresentProbe(nullptr);
  }
  const std::regex expected(
      "\\d+\\.\\d{3} start 0\n"
      "\\d+\\.\\d{3} present 0\n"
      "\\d+\\.\\d{3} present 54\n"
      "\\d+\\.\\d{3} button-down 1\n");
  const std::string text = test::ReadWholeFile(path);
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// The program's probe: the STOP sign's middle is Red while the sign is up.
TEST(Trace, TheStopSignsColourFollowsTheSign) {
  HeadlessShow show;
  const int before = StopSignColour(Gr());
  Stop(true);
  EXPECT_EQ(StopSignColour(Gr()), Red);
  Stop(false);
  EXPECT_EQ(StopSignColour(Gr()), before);
  EXPECT_NE(before, Red);
}

}  // namespace
}  // namespace tahlos
