// Whole shows of the real program, headless, played by the automatic operator:
// what the cue log says about the course of each show.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace tahlos::test {
namespace {

namespace fs = std::filesystem;

// One line of the cue log. ms is the number before the tab, which the show test expects never to
// fall from one cue to the next.
struct Cue {
  long ms;
  std::string name;  // the path without the cue prefix
};

// Splits each line at its first tab and cuts the eleven-character prefix, so "1200", a tab and
// "d:\tp70\snd7.WAV" become {1200, "7.WAV"}. A line without a tab fails the test and is skipped. A
// wrong prefix is reported too, but its cue stays in the list. A time that is no number makes
// std::stol throw.
std::vector<Cue> ReadCueLog(const std::string& path) {
  std::vector<Cue> cues;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  const std::string prefix = "d:\\tp70\\snd";
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    std::string name = line.substr(tab + 1);
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    cues.push_back({std::stol(line.substr(0, tab)), name.substr(prefix.size())});
  }
  return cues;
}

// "7.WAV" -> 7; anything else -> -1.
int NumberCue(const std::string& name) {
  const size_t dot = name.find(".WAV");
  // The suffix must end the name and have something before it: "12.WAV" has its dot at 2, and 2 +
  // 4 is its length of 6. The match is case-sensitive, so "dve.wav" gives -1.
  if (dot == std::string::npos || dot == 0 || dot + 4 != name.size()) return -1;
  for (size_t i = 0; i < dot; ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  return std::stoi(name.substr(0, dot));
}

// Reads the number announced after the cue of letter B (0) .. O (4) at
// cues[i]: a B number whole, any other as the tens and then the units if they
// are not 0. Advances i past it.
int AnnouncedNumber(const std::vector<Cue>& cues, size_t& i, int letter) {
  // at() throws if the log ends here, where operator[] would read past the vector.
  const int first = NumberCue(cues.at(i++).name);
  if (letter == 0) return first;
  // What is left must be a whole ten from 20 to 100. The -1 returned otherwise falls below every
  // letter's range, so the caller's range check fails.
  if (first < 20 || first % 10 != 0 || first > 100) return -1;
  if (i < cues.size()) {
    const int units = NumberCue(cues[i].name);
    // The next cue belongs to this number only if it is 1 to 9: "40.WAV", "7.WAV" give 47 and move
    // i by two, while "40.WAV" before a letter cue gives 40 and leaves that cue unread. 100 never
    // takes units.
    if (units >= 1 && units <= 9 && first < 100) {
      ++i;
      return first + units;
    }
  }
  return first;
}

struct Show {
  int tickets;
  uint64_t seed;
};

class WholeShow : public ::testing::TestWithParam<Show> {};

// Plays one seeded show, then walks its cue log once. A letter cue is taken together with its
// number as one draw; any other cue is checked by name, and the positions noted on the way are
// compared after the loop.
TEST_P(WholeShow, RunsFromTitlesToCreditsInTheOrderOfADraw) {
  const Show show = GetParam();
  const std::string dir = MakeTempDir();
  const std::string cuelog = dir + "/cues.txt";
  RunOptions run;
  run.args = {std::to_string(show.tickets), dir + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"},
             {"TAHLOS_OPERATOR", "auto"},
             {"TAHLOS_SEED", std::to_string(show.seed)},
             {"TAHLOS_CUELOG", cuelog},
             {"TAHLOS_DRIVE_D", dir}};
  const RunResult result = RunProgram(TahlosBinary(), run);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const std::vector<Cue> cues = ReadCueLog(cuelog);
  ASSERT_FALSE(cues.empty());
  EXPECT_EQ(cues.front().name, "velmark.WAV");
  EXPECT_EQ(cues.back().name, "opravdu.WAV");

  const std::string letters = "BINGO";
  const std::set<std::string> figures = {"1LINIE.WAV", "4ROHY.WAV",    "2LINIE.WAV",
                                         "SLOUPEC.WAV", "CEN_KRIZ.WAV", "DIA_KRIZ.WAV",
                                         "MOZAIKA.WAV", "BINGO.WAV"};
  std::set<int> drawn;
  std::map<std::string, int> figure_count;
  // The three positions are indexes into cues, with -1 for a cue not heard yet.
  int kppt = 0, draws = 0, absolut_at = -1, bingo_at = -1, konec_at = -1;
  // The step is left to the body because a draw takes two or three cues and any other cue takes
  // one.
  for (size_t i = 0; i < cues.size();) {
    if (i > 0) {
      EXPECT_GE(cues[i].ms, cues[i - 1].ms);
    }
    const std::string& name = cues[i].name;
    // A digit cue such as "7.WAV" is also five characters long, so the first character must be one
    // of BINGO as well.
    if (name.size() == 5 && name.substr(1) == ".WAV" && letters.find(name[0]) != std::string::npos) {
      ASSERT_EQ(kppt, 1) << "a ball before the opening cue, at cue " << i;
      const int letter = static_cast<int>(letters.find(name[0]));
      ++i;
      ASSERT_LT(i, cues.size());
      const int number = AnnouncedNumber(cues, i, letter);
      // Each letter owns twenty numbers: N is letter 2, so its balls run from 41 to 60.
      EXPECT_GE(number, letter * 20 + 1) << "ball of " << name;
      EXPECT_LE(number, letter * 20 + 20) << "ball of " << name;
      EXPECT_TRUE(drawn.insert(number).second) << number << " drawn twice";
      EXPECT_EQ(bingo_at, -1) << "a draw after the full card";
      ++draws;
      continue;
    }
    if (name == "kppt.wav") ++kppt;
    if (figures.count(name)) {
      ++figure_count[name];
      // The draw of the full card still seeks the other figures after it.
      if (name == "BINGO.WAV") bingo_at = static_cast<int>(i);
    }
    if (name == "Absolut.wav") absolut_at = static_cast<int>(i);
    if (name == "konec.WAV") konec_at = static_cast<int>(i);
    ++i;
  }
  EXPECT_EQ(kppt, 1);
  EXPECT_GE(draws, 24);
  // No number may come twice and all lie in 1..100, so there cannot be more draws than this.
  EXPECT_LE(draws, 100);
  // The map holds only figures that were heard, so one that never came up in this show is no
  // failure.
  for (const auto& [figure, count] : figure_count) {
    EXPECT_EQ(count, 1) << figure;
  }
  // This must stop the test: with bingo_at still -1, the next comparison would pass for any
  // Absolut.wav that was heard.
  ASSERT_NE(bingo_at, -1);
  EXPECT_GT(absolut_at, bingo_at);
  EXPECT_GT(konec_at, absolut_at);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeShow,
                         ::testing::Values(Show{1, 11}, Show{2, 5}, Show{4, 42}, Show{7, 1234},
                                           Show{12, 99}, Show{20, 7}, Show{20, 2026}));

// Installs the build into a temporary prefix with cmake --install and runs the installed binary
// with drive D set to the installed share folder, so the template is read, and the exports
// written, there.
TEST(InstalledProgram, FindsItsTemplateThroughDriveD) {
  const std::string dir = MakeTempDir();
  const std::string build = TAHLOS_BINARY_DIR;
  RunOptions install;
  install.args = {"--install", build, "--prefix", dir + "/prefix"};
  const RunResult installed = RunProgram(TAHLOS_CMAKE_COMMAND, install);
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_TRUE(fs::exists(dir + "/prefix/share/man/man1/tahlos.1"));

  const std::string share = dir + "/prefix/share/tahlos";
  RunOptions run;
  run.args = {"3", dir + "/tickets.bin", "init", "works"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"},
             {"TAHLOS_SEED", "3"}, {"TAHLOS_DRIVE_D", share}};
  const RunResult result = RunProgram(dir + "/prefix/bin/tahlos", run);
  ASSERT_EQ(result.status, 0) << result.err;
  const auto template_size = fs::file_size(share + "/tp70/sndVORKAN.WKS");
  // The export overwrites fields in place, so every copy keeps the template's size.
  for (const char* name : {"sndVORKAN01.WKS", "sndVORKAN02.WKS", "sndVORKAN03.WKS"}) {
    EXPECT_EQ(fs::file_size(share + "/tp70/" + name), template_size) << name;
  }
  EXPECT_FALSE(fs::exists(share + "/tp70/sndVORKAN04.WKS"));
}

}  // namespace
}  // namespace tahlos::test
