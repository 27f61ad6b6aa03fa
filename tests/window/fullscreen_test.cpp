// The show fullscreen on a 1920x1080 display under a window manager: the 4:3
// picture fills the display's height (1440x1080, centred), each framebuffer
// pixel sampled nearest; with TAHLOS_SCALE a whole number, it is enlarged by
// that whole number only.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/record/png.h"
#include "support/subprocess.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;

constexpr int kDisplayW = 1920, kDisplayH = 1080;

struct Fit {
  const char* what;
  std::vector<std::string> env;
  double scale;  // window pixels per framebuffer pixel
};

struct Compared {
  long drawn = 0;       // framebuffer pixels not of the background colour
  long mismatched = 0;  // of those, the ones whose centre shows another colour in the window
};

Compared Compare(const tahlos::PalettedImage& image, const WindowDump& dump, double scale) {
  const int left = static_cast<int>(std::lround((kDisplayW - 640 * scale) / 2));
  const int top = static_cast<int>(std::lround((kDisplayH - 480 * scale) / 2));
  Compared out;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixels[static_cast<size_t>(y) * image.width + x] == 0) continue;
      ++out.drawn;
      const tahlos::Rgb c = image.palette.at(image.pixels[static_cast<size_t>(y) * image.width + x]);
      const uint32_t want = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      const int wx = left + static_cast<int>((x + 0.5) * scale), wy = top + static_cast<int>((y + 0.5) * scale);
      if (dump.At(wx, wy) != want) ++out.mismatched;
    }
  }
  return out;
}

TEST(Fullscreen, FillsTheDisplaysHeightUnlessAWholeScaleIsAsked) {
  for (const char* tool : {"xdotool", "xwd", "openbox"}) {
    if (!RunCommand(std::string("command -v ") + tool + " >/dev/null")) GTEST_SKIP() << tool << " is not installed";
  }
  const Fit fits[] = {
      {"the display's height", {}, 2.25},
      {"TAHLOS_SCALE=2", {"TAHLOS_SCALE=2"}, 2.0},
  };
  for (const Fit& fit : fits) {
    SCOPED_TRACE(fit.what);
    const std::string dir = tahlos::test::MakeTempDir();
    XServer x;
    const std::string why = x.Start(dir + "/xvfb.log", {"-screen", "0", "1920x1080x24"});
    if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
    x.UseForChildren();
    const std::string ready = dir + "/wm-ready";
    Child wm(Spawn({"openbox", "--startup", "touch " + ready}, {}, dir + "/wm.txt"));
    ASSERT_TRUE(WaitFor([&] { return RunCommand("test -e '" + ready + "'"); }, 20)) << "openbox did not start";
    std::vector<std::string> env{"TAHLOS_VIDEO=window", "TAHLOS_FULLSCREEN=1", "TAHLOS_SOUND=off",
                                 "TAHLOS_RESUME=no", "TAHLOS_SHOTS=" + dir + "/shots"};
    env.insert(env.end(), fit.env.begin(), fit.env.end());
    const std::string err = dir + "/stderr.txt";
    Child show(Spawn({TAHLOS_BINARY_DIR "/tahlos", "4", dir + "/tickets.bin", "init"}, env, err));
    const std::string window = FindWindow("Tahlos", 30);
    ASSERT_FALSE(window.empty()) << "no window; the program said: " << ReadAll(err);
    // The titles have drawn much of the screen by now.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Compared compared{0, -1};
    for (int attempt = 1; attempt <= 3 && compared.mismatched != 0; ++attempt) {
      kill(show.pid(), SIGUSR1);
      const std::string png = dir + "/shots/signal-" + std::to_string(attempt) + ".png";
      tahlos::PalettedImage image;
      ASSERT_TRUE(WaitFor([&] { return tahlos::ReadPng(png, &image); }, 10)) << "no screenshot " << png;
      WindowDump dump;
      ASSERT_TRUE(DumpWindow(window, dump));
      ASSERT_EQ(dump.width, kDisplayW);
      ASSERT_EQ(dump.height, kDisplayH);
      compared = Compare(image, dump, fit.scale);
    }
    // The titles move on between screenshot and dump now and then: a few
    // pixels may differ, a wrong size or place differs nearly everywhere.
    ASSERT_GT(compared.drawn, 2000) << "too little drawn to compare";
    EXPECT_LT(compared.mismatched, compared.drawn / 20) << compared.drawn << " drawn pixels";
  }
}

}  // namespace
