// The show's own outputs -- the track (TAHLOS_AUDIO), the recording
// (TAHLOS_RECORD), the state stream (TAHLOS_STATE) -- named in ways a user's
// folder holds them: through links, with a second name, after a run that was
// killed in the middle. The real program writes them; files are compared byte
// for byte with the same show written to plain new files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

const char* const kOutputs[] = {"TAHLOS_AUDIO", "TAHLOS_RECORD", "TAHLOS_STATE"};

// A seeded show of four tickets, the automatic operator, in dir; outputs
// maps each setting to its file's name in dir.
test::RunOptions Show(const std::string& dir, const std::map<std::string, std::string>& outputs) {
  test::RunOptions o;
  o.cwd = dir;
  o.args = {"4", "t.bin"};
  o.env = {{"TAHLOS_VIDEO", "headless"},     {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "5"},
           {"TAHLOS_DRIVE_D", dir},          {"TAHLOS_RESUME", "no"},     {"TAHLOS_INPUT", std::nullopt},
           {"TAHLOS_SHOTS", std::nullopt},   {"TAHLOS_CUELOG", std::nullopt}, {"TAHLOS_JOURNAL", std::nullopt},
           {"TAHLOS_TIMEOUT_MS", std::nullopt}};
  for (const char* setting : kOutputs) {
    const auto named = outputs.find(setting);
    o.env.emplace_back(setting, named == outputs.end() ? std::nullopt : std::optional(dir + "/" + named->second));
  }
  return o;
}

// A folder with a tickets file and the shipped assets' place (no sounds: the
// track is silence of the show's length, which is enough to compare).
std::string ShowFolder() {
  const std::string dir = test::MakeTempDir();
  test::RunOptions init = Show(dir, {});
  init.args = {"4", "t.bin", "init"};
  init.env.emplace_back("TAHLOS_INPUT", dir + "/quit.script");
  WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
  EXPECT_EQ(test::RunProgram(test::TahlosBinary(), init).status, 0);
  fs::remove(dir + "/quit.script");
  return dir;
}

// The three outputs of the seeded show, as plain new files.
std::map<std::string, std::string> PlainOutputs() {
  const std::string dir = ShowFolder();
  const test::RunResult r = test::RunProgram(
      test::TahlosBinary(), Show(dir, {{"TAHLOS_AUDIO", "a.wav"}, {"TAHLOS_RECORD", "r.gif"}, {"TAHLOS_STATE", "s.jsonl"}}));
  EXPECT_EQ(r.status, 0) << r.err;
  return {{"TAHLOS_AUDIO", ReadWholeFile(dir + "/a.wav")},
          {"TAHLOS_RECORD", ReadWholeFile(dir + "/r.gif")},
          {"TAHLOS_STATE", ReadWholeFile(dir + "/s.jsonl")}};
}

std::vector<std::string> HiddenFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How the output's name is laid out before the show: the name the setting
// gets, and the names that must all show the new bytes after it.
struct Layout {
  const char* what;
  std::function<void(const std::string& dir)> prepare;
  std::vector<std::string> holding;  // the first is the setting's
  std::vector<std::string> links;    // names that must still be symlinks
};

const Layout kLayouts[] = {
    {"a link to an old file",
     [](const std::string& d) {
       WriteWholeFile(d + "/old.out", "yesterday's");
       fs::create_symlink("old.out", d + "/link.out");
     },
     {"link.out", "old.out"},
     {"link.out"}},
    {"a link to a file not made yet", [](const std::string& d) { fs::create_symlink("new.out", d + "/link.out"); },
     {"link.out", "new.out"},
     {"link.out"}},
    {"a link in another folder, to a link",
     [](const std::string& d) {
       fs::create_directory(d + "/there");
       WriteWholeFile(d + "/there/old.out", "yesterday's");
       fs::create_symlink("old.out", d + "/there/step.out");
       fs::create_symlink("there/step.out", d + "/link.out");
     },
     {"link.out", "there/old.out"},
     {"link.out", "there/step.out"}},
    {"a file with a second name",
     [](const std::string& d) {
       WriteWholeFile(d + "/old.out", "yesterday's");
       fs::create_hard_link(d + "/old.out", d + "/twin.out");
     },
     {"old.out", "twin.out"},
     {}},
};

TEST(Outputs, ThroughLinksAndSecondNamesTheFileItselfGetsTheShow) {
  const std::map<std::string, std::string> plain = PlainOutputs();
  for (const char* setting : kOutputs) {
    ASSERT_GT(plain.at(setting).size(), 100u) << setting;
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(std::string(setting) + ", " + layout.what);
      const std::string dir = ShowFolder();
      layout.prepare(dir);
      const test::RunResult r = test::RunProgram(test::TahlosBinary(), Show(dir, {{setting, layout.holding[0]}}));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      for (const std::string& name : layout.holding)
        EXPECT_TRUE(ReadWholeFile(dir + "/" + name) == plain.at(setting)) << name << " holds the show";
      for (const std::string& name : layout.links) EXPECT_TRUE(fs::is_symlink(dir + "/" + name)) << name;
      EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
      if (fs::exists(dir + "/there")) {
        EXPECT_EQ(HiddenFiles(dir + "/there"), std::vector<std::string>{});
      }
    }
  }
}

bool HasTemporaryOf(const std::string& dir, const std::string& name) {
  for (const std::string& hidden : HiddenFiles(dir))
    if (hidden.starts_with("." + name + ".")) return true;
  return false;
}

// A run killed while the track and the recording are written leaves their
// temporary files (nothing can remove them on SIGKILL); the next start
// removes them, and only them.
TEST(Outputs, TheNextStartRemovesWhatAKilledRunLeft) {
  const std::string dir = ShowFolder();
  const std::map<std::string, std::string> outputs = {{"TAHLOS_AUDIO", "show.wav"}, {"TAHLOS_RECORD", "show.gif"}};
  test::RunOptions twenty = Show(dir, outputs);
  twenty.args = {"20", "t20.bin", "init"};
  const int pid = test::StartProgram(test::TahlosBinary(), twenty);
  for (int tries = 0; tries < 20000 && !(HasTemporaryOf(dir, "show.wav") && HasTemporaryOf(dir, "show.gif")); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::kill(pid, SIGKILL);
  ASSERT_EQ(test::WaitProgram(pid), 128 + SIGKILL) << "killed in the middle of the show";
  const std::vector<std::string> left = HiddenFiles(dir);
  ASSERT_EQ(left.size(), 2u) << "the track's and the recording's";
  // Look-alikes that are no temporary file of these outputs stay.
  const std::vector<std::string> others = {".show.wav.part", ".show.wav.abcdefg", ".other.wav.abcdef", ".show.gif.folder"};
  for (const std::string& other : others) {
    if (other.ends_with("folder")) {
      fs::create_directory(dir + "/" + other);
    } else {
      WriteWholeFile(dir + "/" + other, "someone else's");
    }
  }

  const test::RunResult r = test::RunProgram(test::TahlosBinary(), Show(dir, outputs));
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HiddenFiles(dir), expected);
  const std::map<std::string, std::string> plain = PlainOutputs();
  EXPECT_TRUE(ReadWholeFile(dir + "/show.wav") == plain.at("TAHLOS_AUDIO"));
  EXPECT_TRUE(ReadWholeFile(dir + "/show.gif") == plain.at("TAHLOS_RECORD"));
}

// The lines of a stream, one a line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The state stream's point: a reader at a FIFO gets it as it comes (a
// reader slower than a headless show may miss older lines, never the last).
TEST(Outputs, AStateStreamFifoStillGetsTheLines) {
  const std::map<std::string, std::string> plain = PlainOutputs();
  const std::string dir = ShowFolder();
  ASSERT_EQ(::mkfifo((dir + "/state.fifo").c_str(), 0644), 0);
  std::string read;
  std::thread reader([&] { read = ReadWholeFile(dir + "/state.fifo"); });
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), Show(dir, {{"TAHLOS_STATE", "state.fifo"}}));
  // A reader still waiting for a writer (a fault) gets the end instead.
  const int release = ::open((dir + "/state.fifo").c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) ::close(release);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> got = LinesOf(read), all = LinesOf(plain.at("TAHLOS_STATE"));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), all.back());
  // Each line read is the plain file's line of its number.
  for (const std::string& line : got) {
    const size_t seq = std::stoul(line.substr(line.find("\"seq\":") + 6));
    ASSERT_TRUE(seq >= 1 && seq <= all.size()) << line.substr(0, 40);
    EXPECT_EQ(line, all[seq - 1]);
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir + "/state.fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the FIFO";
}

}  // namespace
}  // namespace tahlos
