// A show taken up from its journal in a real window (a private Xvfb with a
// window manager): closed at its pause it keeps the journal, and started
// again it comes back to the same pause, the same picture as headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/record/png.h"
#include "support/subprocess.h"
#include "x_session.h"

namespace {

using namespace tahlos::xsession;

constexpr int kStopSignColour = 4;  // the middle of the STOP sign (Red)
constexpr int kTickets = 7;

tahlos::test::RunResult Headless(const std::string& dir, std::vector<std::pair<std::string, std::optional<std::string>>> env,
                                 std::vector<std::string> words = {}) {
  tahlos::test::RunOptions o;
  o.args = {std::to_string(kTickets), "t.bin"};
  o.args.insert(o.args.end(), words.begin(), words.end());
  o.cwd = dir;
  o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_SEED", "8800"},   {"TAHLOS_INPUT", std::nullopt},
           {"TAHLOS_CUELOG", std::nullopt}, {"TAHLOS_JOURNAL", std::nullopt}, {"TAHLOS_RECORD", std::nullopt}};
  o.env.insert(o.env.end(), env.begin(), env.end());
  return tahlos::test::RunProgram(tahlos::test::TahlosBinary(), o);
}

// The last state line, without its clock.
std::string LastState(const std::string& path) {
  std::string text = tahlos::test::ReadWholeFile(path), last;
  for (size_t from = 0, to; from < text.size(); from = to + 1) {
    to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    if (to > from) last = text.substr(from, to - from);
  }
  const size_t mode = last.find(",\"mode\"");
  return mode == std::string::npos ? last : "{" + last.substr(mode + 1);
}

bool SamePicture(const std::string& a_path, const std::string& b_path, std::string& why) {
  tahlos::PalettedImage a, b;
  if (!tahlos::ReadPng(a_path, &a, &why) || !tahlos::ReadPng(b_path, &b, &why)) return false;
  if (a.pixels != b.pixels) {
    why = "the pictures differ";
    return false;
  }
  return true;
}

TEST(JournalInWindow, ClosedAtItsPauseAndStartedAgainItGoesOn) {
  if (!RunCommand("command -v xdotool >/dev/null")) GTEST_SKIP() << "xdotool is not installed";
  if (!RunCommand("command -v openbox >/dev/null")) GTEST_SKIP() << "openbox is not installed";
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  // Wide enough for the operator's window beside the show: nothing to say on stderr.
  const std::string why = x.Start(dir + "/xvfb.log", {"-screen", "0", "2560x1200x24"});
  if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
  x.UseForChildren();
  // The window manager closes the window on Alt+F4, as an operator would.
  const std::string ready = dir + "/wm-ready";
  Child wm(Spawn({"openbox", "--startup", "touch " + ready}, {}, dir + "/wm.txt"));
  ASSERT_TRUE(wm.Started());
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ready); })) << ReadAll(dir + "/wm.txt");

  // A show stopped headless after a few draws, and its pause taken up headless.
  ASSERT_EQ(Headless(dir, {{"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_TIMEOUT_MS", "70000"}}, {"init"}).status, 3);
  const std::string journal = tahlos::test::ReadWholeFile(dir + "/t.bin.show");
  ASSERT_FALSE(journal.empty());
  std::filesystem::create_directories(dir + "/headless");
  ASSERT_EQ(Headless(dir, {{"TAHLOS_OPERATOR", std::nullopt}, {"TAHLOS_TIMEOUT_MS", "30000"},
                           {"TAHLOS_RESUME", "yes"}, {"TAHLOS_SHOTS", dir + "/headless"},
                           {"TAHLOS_STATE", dir + "/headless.jsonl"}})
                .status,
            3);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const std::string shots = dir + "/window" + std::to_string(start);
    const std::string trace = shots + ".trace";
    std::filesystem::create_directories(shots);
    Child show(Spawn({TAHLOS_BINARY_DIR "/tahlos", std::to_string(kTickets), dir + "/t.bin"},
                     {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=1", "TAHLOS_SOUND=off", "TAHLOS_RESUME=yes", "TAHLOS_SHOTS=" + shots,
                      "TAHLOS_TRACE=" + trace, "TAHLOS_JOURNAL=" + dir + "/t.bin.show", "TAHLOS_PRESENTER=1",
                      "TAHLOS_STATE=" + shots + ".jsonl"},
                     shots + ".err"));
    ASSERT_TRUE(show.Started());
    const std::string window = FindWindow("Tahlos", 30);
    ASSERT_FALSE(window.empty()) << ReadAll(shots + ".err");
    // Paused: the STOP sign is up and nothing more is presented.
    ASSERT_TRUE(WaitFor([&] {
      const auto lines = ReadTrace(trace);
      for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->what == "present") return it->value == kStopSignColour && MonotonicMs() - it->ms > 300;
      return false;
    }, 30))
        << "the show did not come back to its pause: " << ReadAll(shots + ".err");
    // A busy machine may see the key before the manager has taken the window: ask again.
    bool closed = false;
    for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
      RunCommand("xdotool windowactivate --sync " + window + " key --clearmodifiers alt+F4");
      closed = WaitFor([&] { return show.Exited(); }, 3);
    }
    ASSERT_TRUE(closed) << "the window did not close";
    EXPECT_EQ(show.status(), 0) << ReadAll(shots + ".err");
    EXPECT_EQ(ReadAll(shots + ".err"), "");
    std::string differs;
    EXPECT_TRUE(SamePicture(dir + "/headless/exit.png", shots + "/exit.png", differs)) << differs;
    EXPECT_EQ(tahlos::test::ReadWholeFile(dir + "/t.bin.show"), journal) << "closed at the pause: the journal stays";
    // The operator's window says where the show stands: paused after its draws.
    const std::string state = LastState(shots + ".jsonl");
    EXPECT_EQ(state, LastState(dir + "/headless.jsonl"));
    EXPECT_NE(state.find("\"mode\":\"paused\""), std::string::npos) << state;
    EXPECT_EQ(state.find("\"draws\":0,"), std::string::npos) << state;
    EXPECT_TRUE(std::filesystem::exists(shots + "/operator-exit.png"));
  }
}

// The question comes before the window, but the program is already connected
// to the window system: Ctrl+C there still ends the program as in the text
// tools, and the journal stays for the next start.
TEST(JournalInWindow, CtrlCAtTheQuestionBeforeTheWindowEndsTheProgramAndKeepsTheJournal) {
  const std::string dir = tahlos::test::MakeTempDir();
  XServer x;
  const std::string why = x.Start(dir + "/xvfb.log");
  if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
  x.UseForChildren();
  ASSERT_EQ(Headless(dir, {{"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_TIMEOUT_MS", "70000"}}, {"init"}).status, 3);
  const std::string journal = tahlos::test::ReadWholeFile(dir + "/t.bin.show");
  ASSERT_FALSE(journal.empty());
  // Keys that never come: a pipe held open with nothing in it.
  const std::string keys = dir + "/keys";
  ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
  const int held = open(keys.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string out = dir + "/out.txt";
  Child show(Spawn({"/bin/sh", "-c",
                    "exec '" TAHLOS_BINARY_DIR "/tahlos' " + std::to_string(kTickets) + " '" + dir + "/t.bin' <'" + keys +
                        "' >'" + out + "'"},
                   {"TAHLOS_VIDEO=window", "TAHLOS_SOUND=off", "TAHLOS_JOURNAL=" + dir + "/t.bin.show"},
                   dir + "/err.txt"));
  ASSERT_TRUE(show.Started());
  EXPECT_TRUE(WaitFor([&] { return ReadAll(out).find("Pokracovat v ni?") != std::string::npos; }, 30))
      << ReadAll(out) << ReadAll(dir + "/err.txt");
  kill(show.pid(), SIGINT);
  EXPECT_TRUE(WaitFor([&] { return show.Exited(); }, 10)) << "Ctrl+C at the question did not end the program";
  EXPECT_EQ(show.status(), 128 + SIGINT);
  close(held);
  EXPECT_EQ(tahlos::test::ReadWholeFile(dir + "/t.bin.show"), journal);
}

// The X server goes away in the middle of the show (it ends, the remote
// session drops): the show ends at once with one line instead of waiting on
// the lost display for ever, leaves no temporary file, and its journal stays
// for the next start.
TEST(JournalInWindow, WhenTheDisplayGoesAwayTheShowEndsAndKeepsItsJournal) {
  const std::string dir = tahlos::test::MakeTempDir();
  auto x = std::make_unique<XServer>();
  const std::string why = x->Start(dir + "/xvfb.log");
  if (!why.empty()) GTEST_SKIP() << "no X server for the window test: " << why;
  x->UseForChildren();
  ASSERT_EQ(Headless(dir, {{"TAHLOS_TIMEOUT_MS", "1"}}, {"init"}).status, 3);
  const std::string journal = dir + "/t.bin.show";
  std::filesystem::remove(journal);
  Child show(Spawn({TAHLOS_BINARY_DIR "/tahlos", std::to_string(kTickets), dir + "/t.bin"},
                   {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=1", "TAHLOS_SOUND=off", "TAHLOS_OPERATOR=auto",
                    "TAHLOS_CLOCK_RATE=64", "TAHLOS_JOURNAL=" + journal},
                   dir + "/err.txt"));
  ASSERT_TRUE(show.Started());
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(journal); }, 60))
      << "no draw was journaled: " << ReadAll(dir + "/err.txt");
  x.reset();
  ASSERT_TRUE(WaitFor([&] { return show.Exited(); }, 10)) << "the show hung on the lost display";
  EXPECT_EQ(show.status(), 1);
  EXPECT_NE(ReadAll(dir + "/err.txt").find("the display went away"), std::string::npos) << ReadAll(dir + "/err.txt");
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind(".t.bin.show.", 0), 0u) << "a temporary file left: " << e.path();
  // The next start takes the show up again from its journal.
  const tahlos::test::RunResult again =
      Headless(dir, {{"TAHLOS_RESUME", "yes"}, {"TAHLOS_TIMEOUT_MS", "20000"}, {"TAHLOS_JOURNAL", journal}});
  EXPECT_EQ(again.err.find("Journal"), std::string::npos) << again.err;
  EXPECT_EQ(again.status, 3);
}

}  // namespace
