#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/runtime/halt.h"
#include "platform/host/host.h"
#include "platform/runtime/settings.h"

namespace tahlos {
namespace {

constexpr const char* kVariables[] = {
    "TAHLOS_VIDEO", "TAHLOS_FULLSCREEN", "TAHLOS_SCALE", "TAHLOS_SEED", "TAHLOS_INPUT",
    "TAHLOS_OPERATOR", "TAHLOS_SHOTS", "TAHLOS_TIMEOUT_MS", "TAHLOS_CUELOG",
    "TAHLOS_DRIVE_D", "TAHLOS_LPT1", "TAHLOS_RECORD",
    "TAHLOS_SOUND", "TAHLOS_VOLUME", "TAHLOS_AUDIO",
    "TAHLOS_JOURNAL", "TAHLOS_RESUME",
};

// Clears the program's variables for one test and reads the settings afresh
// afterwards, so no test sees another's environment.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) unsetenv(name);
    ReloadSettings();
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
    ReloadSettings();
  }
  // The status and stderr of a step that stops the program, -1 if it does not.
  static int Stops(const std::function<void()>& step, std::string& err) {
    testing::internal::CaptureStderr();
    int status = -1;
    try {
      step();
    } catch (const Halt& h) {
      status = h.status;
    }
    err = testing::internal::GetCapturedStderr();
    return status;
  }
};

TEST_F(SettingsTest, Defaults) {
  const Settings& s = GetSettings();
  EXPECT_EQ(s.video, "window");
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.scale, 0);
  EXPECT_FALSE(s.seed.has_value());
  EXPECT_FALSE(s.auto_operator);
  EXPECT_EQ(s.timeout_ms, 3600000u);
  EXPECT_EQ(s.drive_d, ".");
  EXPECT_EQ(s.lpt1, "|lp -o raw");
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.volume, 80);
  EXPECT_EQ(s.audio, "");
  EXPECT_EQ(s.journal, "");
  EXPECT_EQ(s.resume, Resume::Ask);
}

TEST_F(SettingsTest, ReadsEveryVariable) {
  setenv("TAHLOS_VIDEO", "headless", 1);
  setenv("TAHLOS_FULLSCREEN", "1", 1);
  setenv("TAHLOS_SCALE", "3", 1);
  setenv("TAHLOS_SEED", "18446744073709551615", 1);
  setenv("TAHLOS_INPUT", "in.txt", 1);
  setenv("TAHLOS_OPERATOR", "auto", 1);
  setenv("TAHLOS_SHOTS", "shots", 1);
  setenv("TAHLOS_TIMEOUT_MS", "0", 1);
  setenv("TAHLOS_CUELOG", "cues.log", 1);
  setenv("TAHLOS_DRIVE_D", "drive", 1);
  setenv("TAHLOS_LPT1", "|cat", 1);
  setenv("TAHLOS_SOUND", "off", 1);
  setenv("TAHLOS_VOLUME", "0", 1);
  setenv("TAHLOS_AUDIO", "show.wav", 1);
  setenv("TAHLOS_JOURNAL", "show.journal", 1);
  setenv("TAHLOS_RESUME", "yes", 1);
  const Settings& s = GetSettings();
  EXPECT_EQ(s.video, "headless");
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.scale, 3);
  EXPECT_EQ(s.seed, UINT64_MAX);
  EXPECT_EQ(s.input, "in.txt");
  EXPECT_TRUE(s.auto_operator);
  EXPECT_EQ(s.shots, "shots");
  EXPECT_EQ(s.timeout_ms, 0u);
  EXPECT_EQ(s.cuelog, "cues.log");
  EXPECT_EQ(s.drive_d, "drive");
  EXPECT_EQ(s.lpt1, "|cat");
  EXPECT_FALSE(s.sound);
  EXPECT_EQ(s.volume, 0);
  EXPECT_EQ(s.audio, "show.wav");
  EXPECT_EQ(s.journal, "show.journal");
  EXPECT_EQ(s.resume, Resume::Yes);
  setenv("TAHLOS_RESUME", "no", 1);
  ReloadSettings();
  EXPECT_EQ(GetSettings().resume, Resume::No);
}

TEST_F(SettingsTest, BadValuesStopWithOneLine) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"TAHLOS_SCALE", "abc"},       {"TAHLOS_SCALE", "0"},          {"TAHLOS_SCALE", "2x"},
      {"TAHLOS_SEED", "-1"},         {"TAHLOS_SEED", "1e5"},         {"TAHLOS_SEED", "99999999999999999999"},
      {"TAHLOS_TIMEOUT_MS", "-3"},   {"TAHLOS_TIMEOUT_MS", "5000000000"}, {"TAHLOS_TIMEOUT_MS", " 10"},
      {"TAHLOS_FULLSCREEN", "yes"},  {"TAHLOS_OPERATOR", "manual"},
      {"TAHLOS_SOUND", "quiet"},     {"TAHLOS_VOLUME", "101"},       {"TAHLOS_VOLUME", "-1"},
      {"TAHLOS_VOLUME", "loud"},     {"TAHLOS_RESUME", "ano"},
      {"TAHLOS_RESUME", "YES"},
  };
  for (const Case& c : cases) {
    setenv(c.name, c.value, 1);
    ReloadSettings();
    std::string err;
    EXPECT_EQ(Stops([] { GetSettings(); }, err), 1) << c.name << "=" << c.value;
    EXPECT_NE(err.find(c.name), std::string::npos) << err;
    EXPECT_NE(err.find(c.value), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    unsetenv(c.name);
  }
}

TEST_F(SettingsTest, UnknownVideoStops) {
  setenv("TAHLOS_VIDEO", "vga", 1);
  std::string err;
  EXPECT_EQ(Stops([] { MakeHost(); }, err), 1);
  EXPECT_NE(err.find("TAHLOS_VIDEO"), std::string::npos) << err;
  EXPECT_NE(err.find("'vga'"), std::string::npos) << err;
}

TEST_F(SettingsTest, BadScriptFileStopsWithItsLine) {
  std::string path = testing::TempDir() + "/bad_script.txt";
  std::ofstream(path) << "# operator\nat 100 click left\nat 200 klik left\n";
  setenv("TAHLOS_VIDEO", "headless", 1);
  setenv("TAHLOS_INPUT", path.c_str(), 1);
  std::string err;
  EXPECT_EQ(Stops([] { MakeHost(); }, err), 1);
  EXPECT_EQ(err, "TAHLOS_INPUT line 3: unknown action 'klik'\n");
  std::remove(path.c_str());
}

TEST_F(SettingsTest, MissingScriptFileStops) {
  setenv("TAHLOS_VIDEO", "headless", 1);
  setenv("TAHLOS_INPUT", (testing::TempDir() + "/no_such_script.txt").c_str(), 1);
  std::string err;
  EXPECT_EQ(Stops([] { MakeHost(); }, err), 1);
  EXPECT_NE(err.find("TAHLOS_INPUT"), std::string::npos) << err;
  EXPECT_NE(err.find("no_such_script.txt"), std::string::npos) << err;
}

TEST_F(SettingsTest, HeadlessHostFromTheEnvironment) {
  std::string path = testing::TempDir() + "/good_script.txt";
  std::ofstream(path) << "at 30 key q\n";
  setenv("TAHLOS_VIDEO", "headless", 1);
  setenv("TAHLOS_SEED", "1000", 1);
  setenv("TAHLOS_TIMEOUT_MS", "100", 1);
  setenv("TAHLOS_INPUT", path.c_str(), 1);
  std::unique_ptr<Host> host = MakeHost();
  std::string why;
  ASSERT_TRUE(host->StartGraphics(why));
  EXPECT_EQ(host->TimeOfDayMs(), 1000u);
  EXPECT_EQ(host->ReadKey(), 'q');
  EXPECT_EQ(host->TimeOfDayMs(), 1030u);
  std::string err;
  EXPECT_EQ(Stops([&] { host->Delay(200); }, err), 3);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tahlos
