/*
 * Checks the headless host, which replaces the real clock, mouse, keyboard and sound with a
 * virtual clock and a script. Most tests build a HeadlessShow, which installs such a host for its
 * lifetime, then move time on with Delay or by polling and look at what the program would see.
 * Script actions fall due as the virtual clock passes their times, so the order of delays and
 * polls decides each result. The log and screenshot tests install a host by hand and must put the
 * previous one back before they read or delete its files for the last time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/crt.h"
#include "platform/kernel/graph.h"
#include "platform/runtime/halt.h"
#include "platform/host/headless_host.h"
#include "platform/record/png.h"
#include "support/headless.h"
#include "units/mouse.h"

namespace tahlos {
namespace {

// Asks the host directly. A call also costs a little virtual time and uses up a click that is
// waiting to be seen.
MouseState Poll() { return TheHost().MouseStatus(); }

// Runs code expected to stop the program and gives the status carried by Halt. A normal return
// gives -1, which matches none of the statuses expected here; other exceptions pass through.
int HaltStatus(const std::function<void()>& run) {
  try {
    run();
  } catch (const Halt& h) {
    return h.status;
  }
  return -1;
}

// The seed also sets the starting time of day, so after 1234 ms it reads 5000 + 1234 = 6234.
TEST(HeadlessClock, DelaysAdvanceTheVirtualClockOnly) {
  HeadlessShow show({.seed = 5000});
  EXPECT_EQ(show.now(), 0u);
  Delay(1234);
  EXPECT_EQ(show.now(), 1234u);
  Delay(0);
  EXPECT_EQ(show.now(), 1234u);
  EXPECT_EQ(show.host().TimeOfDayMs(), 5000u + 1234u);
}

// Loops that poll without a delay depend on this cost, since otherwise the clock would stand still
// and no script action or timeout would ever come.
TEST(HeadlessClock, PollsAloneLetTimePass) {
  HeadlessShow show;
  for (int i = 0; i < 10000; ++i) Poll();
  EXPECT_EQ(show.now(), 1000u);  // 0.1 ms a poll
  for (int i = 0; i < 5000; ++i) KeyPressed();
  EXPECT_EQ(show.now(), 1500u);
}

TEST(HeadlessClock, TimeoutEndsWithStatusThree) {
  HeadlessShow show({.timeout_ms = 500});
  // Reaching the limit exactly is still allowed; only passing it stops the run.
  Delay(500);
  EXPECT_EQ(show.now(), 500u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(HaltStatus([] { Delay(10000); }), 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("timeout after 500 ms"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(show.now(), 501u);  // stopped just past the limit, not at the end of the delay
}

// The loop has no exit of its own, so the test ends only because polling moves the clock past the
// limit and Halt is thrown out of it.
TEST(HeadlessClock, TimeoutStopsALoopThatOnlyPolls) {
  HeadlessShow show({.timeout_ms = 200});
  testing::internal::CaptureStderr();
  int status = HaltStatus([] {
    int16_t stisk = 0, x = 0, y = 0;
    for (;;) ZjistiKurzor(stisk, x, y);
  });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 3);
}

// The largest timeout still ends a show: the clock starts just short of it
// here, and a delay or a loop that only polls runs past it.
TEST(HeadlessClock, TheLargestTimeoutStillEndsTheRun) {
  const std::function<void()> runs[] = {[] { Delay(10000); },
                                        [] {
                                          int16_t stisk = 0, x = 0, y = 0;
                                          for (;;) ZjistiKurzor(stisk, x, y);
                                        }};
  for (const std::function<void()>& run : runs) {
    // After the first delay the clock stands 500 ms short of the largest 32-bit value. A 32-bit
    // sum with the next 10000 ms would wrap round to a small number and miss the limit.
    HeadlessShow show({.timeout_ms = UINT32_MAX, .clock_start_ms = UINT32_MAX - 1000});
    Delay(500);
    testing::internal::CaptureStderr();
    EXPECT_EQ(HaltStatus(run), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "headless timeout after 4294967295 ms (TAHLOS_TIMEOUT_MS)\n");
    // Widened before adding 1, because in 32 bits the sum would be 0.
    EXPECT_EQ(show.host().ClockUs() / 1000, uint64_t{UINT32_MAX} + 1) << "just past the limit";
  }
}

// Waiting for a key must move the clock too, or an unattended run would hang here.
TEST(HeadlessClock, TimeoutStopsAReadKeyThatNothingAnswers) {
  HeadlessShow show({.timeout_ms = 300});
  testing::internal::CaptureStderr();
  EXPECT_EQ(HaltStatus([] { ReadKey(); }), 3);
  testing::internal::GetCapturedStderr();
}

// A click that falls between two polls is seen once at the next poll, but
// only if that poll comes within 100 ms of the press.
TEST(HeadlessMouse, AClickBetweenTwoPollsIsSeenOnceWhenThePollComesSoon) {
  struct Case {
    const char* script;
    uint32_t poll_at;  // the first poll after the last press
    int seen;
  };
  // The age is counted from the press, not the release. A click at 100 polled at 200 is exactly
  // 100 ms old and still seen, while at 201 it is lost. In the last case the left press is 300 ms
  // old at the poll and is dropped, and the right one, 90 ms old, is kept.
  const Case cases[] = {
      {"at 100 click left", 160, kLeftButton},
      {"at 100 click right", 200, kRightButton},
      {"at 100 click left", 201, 0},
      {"at 100 click middle", 3000, 0},
      {"at 100 click left\nat 300 click right", 380, kRightButton},  // only the recent one
      {"at 100 click left\nat 220 click left", 300, kLeftButton},    // a double click, its second press recent
      {"at 100 press left\nat 300 release left\nat 310 press right\nat 330 release right", 400, kRightButton},
  };
  for (const Case& c : cases) {
    HeadlessShow show({.script = c.script});
    // An empty poll before the first press, so that the whole click falls between two polls.
    EXPECT_EQ(Poll().buttons, 0);
    Delay(c.poll_at - show.now());
    ASSERT_EQ(show.now(), c.poll_at);
    EXPECT_EQ(Poll().buttons, c.seen) << c.script << " polled at " << c.poll_at;
    EXPECT_EQ(Poll().buttons, 0) << c.script << ": seen once";
  }
}

// A button held at the poll is seen however long ago it went down.
TEST(HeadlessMouse, APressStillHeldIsSeenHoweverOld) {
  HeadlessShow show({.script = "at 100 press left\nat 2000 release left\n"});
  // The poll comes 1400 ms after the press, far beyond the limit for finished clicks, but the
  // button is still down.
  Delay(1500);
  EXPECT_EQ(Poll().buttons, kLeftButton);
  Delay(1000);
  EXPECT_EQ(Poll().buttons, 0);
}

// The buttons are independent bits of one mask. Releasing the right one at 500 clears only its
// bit, and the left one, never released, stays set.
TEST(HeadlessMouse, HeldButtonStaysDownUntilReleased) {
  HeadlessShow show({.script = "at 10 press right\nat 20 press left\nat 500 release right\n"});
  Delay(30);
  EXPECT_EQ(Poll().buttons, kLeftButton | kRightButton);
  Delay(100);
  EXPECT_EQ(Poll().buttons, kLeftButton | kRightButton);
  Delay(400);
  EXPECT_EQ(Poll().buttons, kLeftButton);
}

TEST(HeadlessMouse, ClickLastsFiftyMilliseconds) {
  HeadlessShow show({.script = "at 100 click middle\n"});
  Delay(120);
  EXPECT_EQ(Poll().buttons, kMiddleButton);
  EXPECT_EQ(Poll().buttons, kMiddleButton);  // still held
  Delay(40);                                 // past 150
  // Only 60 ms have passed since the press, but earlier polls have already reported it, so it is
  // not given a second time.
  EXPECT_EQ(Poll().buttons, 0);
}

TEST(HeadlessMouse, PositionIsClampedToTheRange) {
  HeadlessShow show({.script = "at 10 move 639 479\nat 20 move 0 0\nat 30 move 300 120\n"});
  DefRozsahX(220, 620);
  DefRozsahY(50, 150);
  MouseState m = Poll();
  EXPECT_GE(m.x, 220);
  EXPECT_LE(m.y, 150);  // the position moved into the new range at once
  NastavKurzor(270, 100);
  m = Poll();
  EXPECT_EQ(m.x, 270);
  EXPECT_EQ(m.y, 100);
  // A position set by the program is clamped as well: 5 rises to the left limit 220, and 600 falls
  // to the lower limit 150.
  NastavKurzor(5, 600);
  m = Poll();
  EXPECT_EQ(m.x, 220);
  EXPECT_EQ(m.y, 150);

  struct Step {
    uint32_t delay;
    int x, y;
  };
  // The scripted moves fall due at 10, 20 and 30 ms, one for each step. The first two aim at the
  // screen's corners and stop at the range's corners; the third lies inside and is kept.
  for (const Step& step : {Step{10, 620, 150}, Step{10, 220, 50}, Step{10, 300, 120}}) {
    Delay(step.delay);
    m = Poll();
    EXPECT_EQ(m.x, step.x);
    EXPECT_EQ(m.y, step.y);
  }
}

// The limits are sorted, so 600 and 200 mean 200 to 600.
TEST(HeadlessMouse, ReversedRangeIsTakenInOrder) {
  HeadlessShow show;
  DefRozsahX(600, 200);
  NastavKurzor(639, 0);
  EXPECT_EQ(Poll().x, 600);
  NastavKurzor(0, 0);
  EXPECT_EQ(Poll().x, 200);
}

// Think of a counter that shows the cursor at 0 and starts at -1. Showing never raises it above 0,
// while each hide lowers it, so the calls below give 0, 0, -1, -2, -1, 0.
TEST(HeadlessMouse, CursorShowCountsLikeTheDriver) {
  HeadlessShow show;
  EXPECT_FALSE(show.host().CursorShown());
  ZobrazKurzor();
  EXPECT_TRUE(show.host().CursorShown());
  ZobrazKurzor();  // does not stack above shown
  ZhasniKurzor();
  EXPECT_FALSE(show.host().CursorShown());
  ZhasniKurzor();
  ZobrazKurzor();
  EXPECT_FALSE(show.host().CursorShown());  // hidden twice needs two shows
  ZobrazKurzor();
  EXPECT_TRUE(show.host().CursorShown());
}

TEST(HeadlessMouse, CursorShapeAndHotSpotReachTheHost) {
  HeadlessShow show;
  DefGrafKurzor(3, 4, CursorKolicek);
  EXPECT_EQ(show.host().CursorHotX(), 3);
  EXPECT_EQ(show.host().CursorHotY(), 4);
  EXPECT_EQ(show.host().CursorShape(), CursorKolicek);
}

// All twenty keys arrive before the first read. The letters a to p fill the buffer and the last
// four, q to t, are lost; the oldest keys are kept.
TEST(HeadlessKeys, BufferHoldsSixteenAndDropsTheRest) {
  std::string script;
  for (int i = 0; i < 20; ++i) script += "at 10 key " + std::string(1, static_cast<char>('a' + i)) + "\n";
  HeadlessShow show({.script = script});
  EXPECT_FALSE(KeyPressed());
  Delay(20);
  std::string read;
  while (KeyPressed()) read += ReadKey();
  EXPECT_EQ(read, "abcdefghijklmnop");
}

TEST(HeadlessKeys, ExtendedKeysGiveZeroThenTheScanCode) {
  HeadlessShow show({.script = "at 1 key f1\nat 1 key Q\nat 1 key alt+x\nat 1 key ctrl+q\nat 1 key f12\n"});
  Delay(5);
  // Codes are stored as unsigned bytes, because the 134 of F12 would come out negative where char
  // is signed. Five keys give eight codes: F1, Alt+X and F12 take two each, while Q and Ctrl+Q
  // take one.
  std::vector<int> codes;
  while (KeyPressed()) codes.push_back(static_cast<uint8_t>(ReadKey()));
  EXPECT_EQ(codes, (std::vector<int>{0, 59, 'Q', 0, 45, 17, 0, 134}));
}

// Nothing is in the buffer at first, so the call itself must let time run on to the scripted key.
TEST(HeadlessKeys, ReadKeyWaitsForTheNextKey) {
  HeadlessShow show({.script = "at 700 key x\n"});
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_GE(show.now(), 700u);
  EXPECT_LE(show.now(), 702u);
}

TEST(HeadlessCues, TriggerFiresOnTheNthMatchingCueLater) {
  // The first trigger waits for the second matching cue and then 100 ms more. The other has
  // neither number nor delay, so it fires on its first match at once.
  HeadlessShow show({.script = "on POZOR.WAV 2 +100 key x\non a.WAV click left\n"});
  TheHost().Cue("d:\\tp70\\sndPOZOR.WAV");
  TheHost().Cue("d:\\tp70\\sndpozor.wav");  // case differs: not a match
  Delay(500);
  EXPECT_FALSE(KeyPressed());
  TheHost().Cue("d:\\tp70\\sndPOZOR.WAV");
  uint32_t cued = show.now();
  // The matching cue came at 500, so the key is due at 600: still absent after 99 ms and present 2
  // ms later.
  Delay(99);
  EXPECT_FALSE(KeyPressed());
  Delay(2);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
  TheHost().Cue("d:\\tp70\\sndPOZOR.WAV");  // a third one fires nothing
  Delay(200);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(cued, 500u);

  TheHost().Cue("d:\\tp70\\snda.WAV");
  EXPECT_EQ(Poll().buttons, kLeftButton);  // +0: at the next poll
}

// Each record pairs the virtual time in milliseconds with the path exactly as cued, and cues()
// gives the same paths without times.
TEST(HeadlessCues, RecordsKeepTimeAndPath) {
  HeadlessShow show;
  TheHost().Cue("d:\\tp70\\sndkppt.wav");
  Delay(250);
  TheHost().Cue("d:\\tp70\\sndB.WAV");
  using Record = std::pair<uint32_t, std::string>;
  EXPECT_EQ(show.cue_records(), (std::vector<Record>{{0, "d:\\tp70\\sndkppt.wav"}, {250, "d:\\tp70\\sndB.WAV"}}));
  EXPECT_EQ(show.cues(), (std::vector<std::string>{"d:\\tp70\\sndkppt.wav", "d:\\tp70\\sndB.WAV"}));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HeadlessCues, CueLogHasOneLinePerCueFlushedAtOnce) {
  std::string path = testing::TempDir() + "/cuelog_test.txt";
  HeadlessConfig config;
  config.cuelog = path;
  auto previous = InstallHost(std::make_unique<HeadlessHost>(std::move(config)));
  TheHost().Cue("d:\\tp70\\sndPOZOR.WAV");
  // Read while the host is still installed, so a line left in a buffer would be missing here.
  EXPECT_EQ(ReadAll(path), "0\td:\\tp70\\sndPOZOR.WAV\n");  // flushed while the host lives
  TheHost().Delay(1500);
  TheHost().Cue("d:\\tp70\\snd47.WAV");
  EXPECT_EQ(ReadAll(path), "0\td:\\tp70\\sndPOZOR.WAV\n1500\td:\\tp70\\snd47.WAV\n");
  // Puts the earlier host back and lets go of the logging one before its file is deleted.
  InstallHost(std::move(previous));
  std::remove(path.c_str());
}

// The scripted shot falls due at 100, inside the 200 ms delay, while the pixel is yellow. It is
// then painted red before AtExit takes the final picture, so the two files must differ at that
// pixel.
TEST(HeadlessShots, ShotActionAndExitWritePictures) {
  std::string dir = testing::TempDir() + "/shots_test";
  HeadlessConfig config;
  config.shots = dir;
  std::string error;
  ASSERT_TRUE(ParseScript("at 100 shot first\n", config.script, error)) << error;
  auto previous = InstallHost(std::make_unique<HeadlessHost>(std::move(config)));
  std::string why;
  TheHost().StartGraphics(why);
  Gr().Reset();
  Gr().PutPixel(10, 20, Yellow);
  TheHost().Delay(200);
  Gr().PutPixel(10, 20, Red);
  TheHost().AtExit(0);
  InstallHost(std::move(previous));

  PalettedImage first, last;
  ASSERT_TRUE(ReadPng(dir + "/first.png", &first, &error)) << error;
  ASSERT_TRUE(ReadPng(dir + "/exit.png", &last, &error)) << error;
  ASSERT_EQ(first.width, 640);
  ASSERT_EQ(first.height, 480);
  // Pixels are stored row by row, so x 10, y 20 lies at 20 * 640 + 10 = 12810.
  EXPECT_EQ(first.pixels[20 * 640 + 10], Yellow);
  EXPECT_EQ(last.pixels[20 * 640 + 10], Red);
  std::remove((dir + "/first.png").c_str());
  std::remove((dir + "/exit.png").c_str());
}

// Shows can be nested, each with its own clock. Delay goes to the innermost one, so the outer
// clock must still read 0 afterwards.
TEST(HeadlessFixture, RestoresThePreviousHost) {
  Host* outer = nullptr;
  {
    HeadlessShow a;
    outer = &TheHost();
    {
      HeadlessShow b;
      EXPECT_NE(&TheHost(), outer);
      Delay(100);
      EXPECT_EQ(b.now(), 100u);
    }
    EXPECT_EQ(&TheHost(), outer);
    EXPECT_EQ(a.now(), 0u);
  }
}

// The script is parsed while the show is being built, so the constructor itself throws Halt. The
// status is 1, unlike the 3 of a timeout, and the message names the script's line.
TEST(HeadlessFixture, BadScriptStopsWithStatusOne) {
  testing::internal::CaptureStderr();
  int status = HaltStatus([] { HeadlessShow show({.script = "at 1 key a\nat 2 klik left\n"}); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("line 2: unknown action 'klik'"), std::string::npos) << err;
}

}  // namespace
}  // namespace tahlos
