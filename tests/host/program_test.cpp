// The headless host inside the real program: how its settings and its
// timeout end a run (exit status, the one line on stderr, the last picture).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tahlos {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Returns an empty string when the file cannot be opened, so a test that then compares or parses
// the text fails there instead of crashing.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/host_program_XXXXXX";
    // mkdtemp writes the chosen name over the X's in the string's own buffer, so dir_ may be set
    // only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the program in the temporary directory with the given settings.
  Outcome Tahlos(const std::string& env, const std::string& args) {
    // The cd makes relative names such as t.bin, shots and cues.log land in dir_. The shell splits
    // env and args at spaces, which lets one string carry several settings, but no value may
    // itself hold a space.
    std::string command = "cd '" + dir_.string() + "' && env TAHLOS_VIDEO=headless " + env + " '" +
                          TAHLOS_BINARY_DIR + "/tahlos' " + args + " </dev/null >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    Outcome run;
    // system() gives a wait status, not an exit code. An exit code is 0..255, so -1 cannot be
    // mistaken for one.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(dir_ / "out.txt");
    run.err = Slurp(dir_ / "err.txt");
    return run;
  }

  std::filesystem::path dir_;
};

TEST_F(ProgramTest, TimeoutEndsWithStatusThreeAndAPicture) {
  Outcome run = Tahlos("TAHLOS_SEED=1 TAHLOS_OPERATOR=auto TAHLOS_TIMEOUT_MS=3000 TAHLOS_SHOTS=shots", "3 t.bin init");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "headless timeout after 3000 ms (TAHLOS_TIMEOUT_MS)\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shots" / "exit.png"));
}

TEST_F(ProgramTest, BadScriptLineStopsBeforeAnythingElse) {
  std::ofstream(dir_ / "input.txt") << "at 100 click left\non POZOR.WAV klik\n";
  Outcome run = Tahlos("TAHLOS_INPUT=input.txt", "3 t.bin init");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "TAHLOS_INPUT line 2: unknown action 'klik'\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "t.bin"));  // the tools never ran
}

TEST_F(ProgramTest, BadSettingStops) {
  Outcome run = Tahlos("TAHLOS_SEED=-1", "3 t.bin init");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("TAHLOS_SEED"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "t.bin"));
}

TEST_F(ProgramTest, CueLogAndScriptedShotOfARun) {
  // The shot is taken 10 ms after the first cue whose name ends in velmark.WAV; its name becomes
  // titles.png in the shots directory.
  std::ofstream(dir_ / "input.txt") << "on velmark.WAV +10 shot titles\n";
  Outcome run = Tahlos("TAHLOS_SEED=7 TAHLOS_OPERATOR=auto TAHLOS_TIMEOUT_MS=6000 TAHLOS_SHOTS=shots "
                   "TAHLOS_INPUT=input.txt TAHLOS_CUELOG=cues.log",
                   "3 t.bin init");
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shots" / "titles.png"));
  std::istringstream log(Slurp(dir_ / "cues.log"));
  std::string line;
  // Starting below zero lets a first cue at 0 ms pass the order check.
  long previous = -1;
  int lines = 0;
  bool velmark = false;
  while (std::getline(log, line)) {
    ++lines;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    long ms = std::stol(line.substr(0, tab));
    // Times may repeat, as two cues can fall in the same millisecond, but they may not go back.
    EXPECT_GE(ms, previous) << line;
    EXPECT_LE(ms, 6000) << line;
    EXPECT_EQ(line.compare(tab + 1, 11, "d:\\tp70\\snd"), 0) << line;
    // The leading tab makes the whole path match, not just its end. The flag stays true once the
    // cue has been seen.
    velmark = velmark || line.ends_with("\td:\\tp70\\sndvelmark.WAV");
    previous = ms;
  }
  EXPECT_GT(lines, 0);
  EXPECT_TRUE(velmark);
}

}  // namespace
}  // namespace tahlos
