// One printout is one print job: the printer command gets the end of its
// input when the printout ends and has finished before the show begins, so
// the pages come out before the titles and a failing printer stops the
// program before graphics. Through a command, and through a CUPS queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "private_cups.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::RunOptions;
using test::RunResult;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A headless show in dir with the automatic operator, cues logged to
// dir/cues.txt, the given printer and extra settings.
RunResult Show(const std::string& dir, std::vector<std::string> args, const std::string& printer,
               std::vector<std::pair<std::string, std::optional<std::string>>> more = {}) {
  RunOptions o;
  o.args = std::move(args);
  o.cwd = dir;
  o.env = {{"TAHLOS_VIDEO", "headless"},
           {"TAHLOS_OPERATOR", "auto"},
           {"TAHLOS_SEED", "4242"},
           {"TAHLOS_CUELOG", dir + "/cues.txt"},
           {"TAHLOS_LPT1", printer}};
  o.env.insert(o.env.end(), more.begin(), more.end());
  return test::RunProgram(test::TahlosBinary(), o);
}

// The command notes, a moment after its input ended, whether the show has
// named a cue yet. Kept open to the end, it would note "after".
const char kNoteWhenInputEnded[] =
    "cat >> printed; sleep 0.2; if [ -s cues.txt ]; then echo after; else echo before; fi >> ended";

TEST(PrintJob, EachPrintoutEndsBeforeTheShowsFirstCue) {
  const std::string dir = test::MakeTempDir();
  const RunResult r = Show(dir, {"2", "t.bin", "init", "print", "print"}, std::string("|") + kNoteWhenInputEnded);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir + "/ended"), "before\nbefore\n") << "two printouts, two jobs, both before the show";
  EXPECT_EQ(Count(ReadWholeFile(dir + "/printed"), "\r\n"), 24u);
  EXPECT_GT(Count(ReadWholeFile(dir + "/cues.txt"), "\n"), 100u) << "the show ran after them";
}

TEST(PrintJob, AFailingCommandStopsTheProgramBeforeGraphics) {
  const std::string dir = test::MakeTempDir();
  const RunResult r = Show(dir, {"2", "t.bin", "init", "print"}, "|cat > printed; exit 3");
  EXPECT_EQ(r.status, 160);
  EXPECT_EQ(r.err, "Runtime error 160: printer command \"cat > printed; exit 3\": exited with status 3\n");
  EXPECT_EQ(Count(ReadWholeFile(dir + "/printed"), "\r\n"), 12u) << "the command got the printout";
  EXPECT_EQ(ReadWholeFile(dir + "/cues.txt"), "") << "no cue was named";
}

TEST(PrintJob, ACommandThatDoesNotReadButExitsZeroHasPrinted) {
  const std::string dir = test::MakeTempDir();
  for (int run = 0; run < 3; ++run) {
    const RunResult r = Show(dir, {"20", "t.bin", "init", "print"}, "|true");
    EXPECT_EQ(r.status, 0) << "run " << run << ": " << r.err;
    EXPECT_EQ(r.err, "");
  }
}

// Unset, the printer is the default queue as lp gives it, with no options:
// a raw job would reach a PostScript or PDF queue as a blank page.
TEST(PrintJob, TheDefaultPrinterIsPlainLp) {
  const std::string dir = test::MakeTempDir();
  fs::create_directory(dir + "/bin");
  test::WriteWholeFile(dir + "/bin/lp", "#!/bin/sh\necho \"lp $*\" >> \"$LP_NOTES\"\ncat >> \"$LP_NOTES\"\n");
  fs::permissions(dir + "/bin/lp", fs::perms::owner_all);
  RunOptions o;
  o.args = {"2", "t.bin", "init", "print"};
  o.cwd = dir;
  o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "4242"},
           {"TAHLOS_LPT1", std::nullopt}, {"LP_NOTES", dir + "/notes"},
           {"PATH", dir + "/bin:" + std::string(std::getenv("PATH"))}};
  const RunResult r = test::RunProgram(test::TahlosBinary(), o);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string notes = ReadWholeFile(dir + "/notes");
  EXPECT_EQ(notes.substr(0, notes.find('\n') + 1), "lp \n");
  EXPECT_EQ(Count(notes, ",\r\n"), 10u) << "five rows of two tickets: " << notes;
}

// The printer command hands the printout to the queue and waits until the
// backend has the whole job; the show may only begin after that.
TEST(PrintJob, ThroughACupsQueueTheJobIsCompleteBeforeTheFirstCue) {
  const std::string dir = test::MakeTempDir();
  test::PrivateCups cups(dir + "/cups");
  if (const std::string why = cups.Start("tahlos", {"-v", "copy:" + cups.Jobs()}); !why.empty())
    GTEST_SKIP() << "no CUPS scheduler here: " << why;
  const std::string printer =
      "|lp -d tahlos -o raw > /dev/null && until ls " + cups.Jobs() +
      "/job-* > /dev/null 2>&1; do sleep 0.02; done; if [ -s cues.txt ]; then echo after; else echo before; fi > ended";
  const RunResult r = Show(dir, {"3", "t.bin", "init", "print"}, printer, {{"CUPS_SERVER", cups.Socket()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWholeFile(dir + "/ended"), "before\n");
  std::vector<fs::path> jobs;
  for (const auto& entry : fs::directory_iterator(cups.Jobs())) jobs.push_back(entry.path());
  ASSERT_EQ(jobs.size(), 1u);
  const std::string job = ReadWholeFile(jobs[0]);
  EXPECT_EQ(Count(job, "\r\n"), 18u) << job;
  EXPECT_EQ(Count(job, ",\r\n"), 15u) << "five rows of three tickets";
  EXPECT_GT(Count(ReadWholeFile(dir + "/cues.txt"), "\n"), 100u);
}

}  // namespace
}  // namespace tahlos
