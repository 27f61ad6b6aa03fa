// The journal's edges with the real program: what `init` removes, the names
// it may not take, a second show on the same tickets, and a journal turned off.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "show_run.h"

namespace tahlos::test {
namespace {

constexpr uint64_t kSeed = 515151;

// Counts newlines, so a last line without one is not counted; the exact counts below also require
// each message to end its line.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// `init` with TAHLOS_JOURNAL naming this.
struct InitCase {
  const char* what;
  bool (*make)(const std::string& path, const std::string& journal);  // false: cannot here
  bool removed;
};

bool MakeJournal(const std::string& path, const std::string& journal) {
  WriteWholeFile(path, journal);
  return true;
}
// The first half of a real journal: its beginning is genuine and its end is missing, and init must
// still take it for a journal.
bool MakeTornJournal(const std::string& path, const std::string& journal) {
  WriteWholeFile(path, journal.substr(0, journal.size() / 2));
  return true;
}
bool MakeNotes(const std::string& path, const std::string&) {
  WriteWholeFile(path, "notes of the evening\n");
  return true;
}
// Makes a character device with the numbers of the null device. mknod needs privilege for this, so
// an ordinary user gets false here and the case is passed over.
bool MakeDevice(const std::string& path, const std::string&) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null is
}
bool MakeFifo(const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0666) == 0; }

TEST(JournalEdges, InitRemovesOnlyAJournal) {
  const InitCase cases[] = {
      {"a journal", MakeJournal, true},
      {"a torn journal", MakeTornJournal, true},
      {"a text file", MakeNotes, false},
      {"a device node", MakeDevice, false},
      {"a named pipe", MakeFifo, false},
  };
  // One interrupted show supplies the journal bytes for all the cases; each case then works in a
  // folder of its own.
  const ShowRun interrupted = Interrupted(4, kSeed);
  const std::string journal = ReadWholeFile(JournalPath(interrupted.dir));
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShowRun run = interrupted;
    run.dir = MakeTempDir();
    const std::string path = run.dir + "/named";
    // A maker may fail only for an ordinary user; under root the assertion turns the same failure
    // into a test failure instead of a silent pass.
    if (!c.make(path, journal)) {
      ASSERT_NE(geteuid(), 0u) << "root makes device nodes";
      continue;  // not root: no device node
    }
    struct stat before {};
    // lstat looks at the node itself and does not open it, which matters for the pipe and the
    // device.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    // Only a regular file is read back: opening a pipe that has no writer would block the test.
    const std::string bytes = S_ISREG(before.st_mode) ? ReadWholeFile(path) : "";
    run.words = {"init"};
    // With a timeout of 0 the run still does the work of init and then ends with status 3, the
    // status of a timeout.
    run.timeout_ms = 0;
    run.env = {{"TAHLOS_JOURNAL", path}};
    const RunResult r = RunShow(run);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(std::filesystem::exists(run.dir + "/t.bin")) << "the new tickets stay";
    struct stat after {};
    // Both sides are booleans: the name must still exist exactly when the case says it is not
    // removed.
    EXPECT_EQ(::lstat(path.c_str(), &after) == 0, !c.removed);
    // A removed file leaves nothing in the second stat, so this branch has to leave the loop
    // before the comparisons that read it.
    if (c.removed) {
      EXPECT_EQ(r.err.find("Journal"), std::string::npos) << r.err;
      continue;
    }
    // The mode holds the file type as well as the permissions, so a pipe or device replaced by a
    // regular file is caught here; the device numbers are compared next.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    if (S_ISREG(before.st_mode)) {
      EXPECT_EQ(ReadWholeFile(path), bytes);
    }
    EXPECT_EQ(Lines(r.err), 2) << r.err;  // its line, and the timeout's
    // The space after the path makes sure the message names exactly this path and not a longer one
    // that begins with it.
    EXPECT_NE(r.err.find("Journal " + path + " "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
  }
}

TEST(JournalEdges, ANameOfAnotherFileIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;     // the journal's, in the show's folder
    const char* setting;  // the setting that also names it
    const char* is;       // what the line calls it
  };
  const Case cases[] = {
      {"t.bin", nullptr, "the tickets file"},
      {"tp70/sndVORKAN.WKS", nullptr, "the spreadsheet template"},
      {"tp70/sndVORKAN07.WKS", nullptr, "an export"},
      {"cues.txt", nullptr, "the cue log"},
      {"state.jsonl", "TAHLOS_STATE", "the state stream"},
      {"show.gif", "TAHLOS_RECORD", "a recording"},
      {"show.wav", "TAHLOS_AUDIO", "the audio track"},
      {"shots/exit.png", nullptr, "a screenshot"},
  };
  // The tickets are made once and copied into each case's folder, so the later comparison can tell
  // whether init wrote new ones.
  const std::string tickets = ReadWholeFile(NewShowDir(3) + "/t.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRun run = Show(MakeTempDir(), 3, kSeed);
    WriteWholeFile(run.dir + "/t.bin", tickets);
    std::filesystem::create_directories(run.dir + "/tp70");
    // The template has known contents, so an overwrite by init or by the journal shows up as a
    // difference.
    WriteWholeFile(run.dir + "/tp70/sndVORKAN.WKS", "template");
    run.words = {"init"};
    run.env = {{"TAHLOS_JOURNAL", run.dir + "/" + c.name}, {"TAHLOS_DRIVE_D", run.dir}};
    // For the outputs that have a setting of their own, that setting gets the very same path,
    // which creates the clash. The other cases clash with names the show uses without one being
    // given here.
    if (c.setting != nullptr) run.env.emplace_back(c.setting, run.dir + "/" + c.name);
    const RunResult r = RunShow(run);
    // Status 1 with a single line means the run refused by itself; a run that had got past the
    // check would end in the timeout's 3 with the timeout's line added.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("TAHLOS_JOURNAL: ")) << r.err;
    EXPECT_NE(r.err.find(c.is), std::string::npos) << r.err;
    EXPECT_EQ(ReadWholeFile(run.dir + "/t.bin"), tickets) << "init never ran";
    EXPECT_EQ(ReadWholeFile(run.dir + "/tp70/sndVORKAN.WKS"), "template");
    // Neither the export nor the screenshot may exist even as an empty file, which a check that
    // opened the journal first would leave behind.
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/tp70/sndVORKAN07.WKS"));
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/shots/exit.png"));
  }
}

TEST(JournalEdges, OffKeepsNoJournalAndLeavesOneAlone) {
  const ShowRun interrupted = Interrupted(4, kSeed);
  const std::string journal = ReadWholeFile(JournalPath(interrupted.dir));
  ShowRun run = interrupted;
  run.env = {{"TAHLOS_JOURNAL", "off"}};
  // The key would answer the question about going on if it were asked; the output is searched
  // below to show that it is not.
  run.input = "a";
  const RunResult r = RunShow(run);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Pokracovat"), std::string::npos) << "nothing to ask";
  EXPECT_TRUE(ReadWholeFile(run.dir + "/cues.txt").ends_with("\\sndopravdu.WAV\n")) << "a whole new show";
  EXPECT_EQ(ReadWholeFile(JournalPath(run.dir)), journal) << "the journal of the other show stays";
  // The word must be taken as a switch and not as the relative name of a journal file in the
  // show's folder.
  EXPECT_FALSE(std::filesystem::exists(run.dir + "/off"));
  EXPECT_TRUE(FilesStarting(run.dir, "t.bin.show.").empty());

  // The environment still says off, so this init has no journal to remove and must not fall back
  // to the default name.
  run.words = {"init"};
  run.timeout_ms = 0;
  EXPECT_EQ(RunShow(run).status, 3);
  EXPECT_EQ(ReadWholeFile(JournalPath(run.dir)), journal) << "init with no journal removes none";
}

// The tests wait for this file to learn that a running show holds its journal.
std::string LockPath(const std::string& dir) { return JournalPath(dir) + ".lock"; }

TEST(JournalEdges, ASecondShowOnTheSameTicketsStopsBeforeWritingAnything) {
  const ShowRun interrupted = Interrupted(5, kSeed);
  const std::string journal = ReadWholeFile(JournalPath(interrupted.dir));
  const std::string tickets = ReadWholeFile(interrupted.dir + "/t.bin");
  ShowRun first = interrupted;
  first.resume = "yes";
  first.auto_operator = false;  // waits paused, holding its journal
  // The second show may start only once the lock file is there; started earlier, it could get the
  // journal before the first one and the test would check nothing.
  const int pid = StartShow(first);
  while (!std::filesystem::exists(LockPath(first.dir))) usleep(1000);

  ShowRun second = interrupted;
  second.dir = interrupted.dir;
  second.resume = "no";
  second.words = {"init"};
  // The second show shares the folder, so it is run without a cue log and leaves the first one's
  // alone.
  second.env = {{"TAHLOS_CUELOG", std::nullopt}};
  const RunResult r = RunShow(second);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  // The refusal has to name the process that holds the journal, so the operator can find the other
  // show.
  EXPECT_NE(r.err.find("process " + std::to_string(pid)), std::string::npos) << r.err;
  EXPECT_EQ(ReadWholeFile(interrupted.dir + "/t.bin"), tickets) << "init never ran";
  EXPECT_EQ(ReadWholeFile(JournalPath(interrupted.dir)), journal);

  // Without a journal it runs, and touches none.
  second.words = {};
  // With no words given this is an ordinary show, which needs some time to run; its end is again
  // the timeout's status 3.
  second.timeout_ms = 20000;
  second.env.emplace_back("TAHLOS_JOURNAL", "off");
  EXPECT_EQ(RunShow(second).status, 3);
  EXPECT_EQ(ReadWholeFile(JournalPath(interrupted.dir)), journal);

  // Killed, the first lets go: the next show takes its journal up.
  kill(pid, SIGKILL);
  // SIGKILL gives the first show no chance to clean up, so whatever lock file it leaves must not
  // stop the third. Waiting here makes sure the process is gone before the next start.
  WaitProgram(pid);
  ShowRun third = interrupted;
  third.resume = "yes";
  third.timeout_ms = 20000;
  const RunResult t = RunShow(third);
  EXPECT_EQ(t.status, 3) << t.err;
  EXPECT_EQ(t.err.find("Journal"), std::string::npos) << t.err;
  // A show taken up in mid-game begins with the cue of a drawn ball, while a new one begins with
  // something else, so the first cue tells them apart.
  EXPECT_TRUE(IsLetterCue(ReadCues(third.dir + "/cues.txt").at(0).path)) << "it went on from the journal";
}

}  // namespace
}  // namespace tahlos::test

namespace tahlos::test {
namespace {

// Counts the letter cues before index to, which is itself left out and must not be greater than
// the number of cues.
long LetterCues(const std::vector<Cue>& cues, size_t to) {
  return std::count_if(cues.begin(), cues.begin() + static_cast<long>(to), [](const Cue& c) { return IsLetterCue(c.path); });
}

TEST(JournalEdges, AFailedWriteRemovesTheOlderJournal) {
  ShowRun run = Interrupted(5, kSeed);
  // The limit below works only if a journal is larger than it; should the format ever shrink under
  // 2048 bytes, this stops the test before it passes for the wrong reason.
  ASSERT_GT(ReadWholeFile(JournalPath(run.dir)).size(), 2048u);
  // Files of at most 2 KB: the next journal cannot be written (nor a cue log
  // or a screenshot, which this run keeps none of).
  run.limits = {{RLIMIT_FSIZE, 2048}};
  // RLIMIT_FSIZE holds for every file the process writes. A write past it raises SIGXFSZ, which
  // kills by default, and fails with EFBIG when the signal is ignored; the status 3 below shows
  // that the show lives on.
  run.env = {{"TAHLOS_CUELOG", std::nullopt}, {"TAHLOS_SHOTS", std::nullopt}};
  run.resume = "yes";
  run.timeout_ms = 20000;
  const RunResult r = RunShow(run);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_FALSE(std::filesystem::exists(JournalPath(run.dir))) << "no later start goes back to an older draw";
  EXPECT_TRUE(FilesStarting(run.dir, ".t.bin.show").empty()) << "no temporary file left";
  const std::string line = "Journal t.bin.show cannot be written: File too large; the journal is removed, so no "
                           "later start goes back to an older draw; the show goes on without it\n";
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 2) << "its line and the timeout's: " << r.err;
}

// A folder that can be written but not read cannot be flushed to the disk:
// the journal renamed into it is not yet safe there.
TEST(JournalEdges, AFolderThatCannotBeFlushedFailsTheWrite) {
  // Root passes over folder permissions, so the refusal tested here appears only when the program
  // runs as an ordinary user.
  if (!OrdinaryUserCanRun(TahlosBinary())) GTEST_SKIP() << "the unprivileged user cannot reach the build's program";
  ShowRun run = Show(NewShowDir(4), 4, kSeed);
  std::filesystem::create_directories(run.dir + "/kept");
  run.user = AsOrdinaryUser(run.dir);
  // Write and search permission are enough to create and rename files in the folder. Opening the
  // folder itself, as a flush must, needs read permission, so only that last step fails.
  std::filesystem::permissions(run.dir + "/kept", std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
  run.env = {{"TAHLOS_JOURNAL", "kept/j.show"}};
  run.timeout_ms = 30000;
  const RunResult r = RunShow(run);
  // The permissions come back before the first check, so a failed expectation does not leave a
  // folder that cannot be listed.
  std::filesystem::permissions(run.dir + "/kept", std::filesystem::perms::owner_all);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("Journal kept/j.show cannot be written: its folder kept cannot be flushed to the disk (Permission "
                       "denied); the journal is removed"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(run.dir + "/kept/j.show"));
}

TEST(JournalEdges, ASymlinkedJournalIsWrittenThroughToItsFile) {
  ShowRun run = Show(NewShowDir(4), 4, kSeed);
  std::filesystem::create_directories(run.dir + "/kept");
  const std::string target = run.dir + "/kept/evening.show";
  const std::string link = run.dir + "/journal";
  // The link's text is relative and is resolved from the folder the link lies in, not from the
  // working directory of the program.
  std::filesystem::create_symlink("kept/evening.show", link);
  run.env = {{"TAHLOS_JOURNAL", link}};
  run.timeout_ms = 40000;
  ASSERT_EQ(RunShow(run).status, 3);
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
  const std::optional<journal::Record> z = ReadJournal(target);
  ASSERT_TRUE(z.has_value());
  EXPECT_GT(z->Draws(), 0);
  // A temporary file could be left beside the target or beside the link, so both folders are
  // searched.
  EXPECT_TRUE(FilesStarting(run.dir + "/kept", ".evening.show.").empty());
  EXPECT_TRUE(FilesStarting(run.dir, ".journal").empty());

  // Taken up through the link, and written on through it.
  run.resume = "yes";
  // This second run starts from the journal the first one left, so the draw count read afterwards
  // must be higher than before.
  run.timeout_ms = 20000;
  const RunResult r = RunShow(run);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(IsLetterCue(ReadCues(run.dir + "/cues.txt").at(0).path));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  const std::optional<journal::Record> later = ReadJournal(target);
  ASSERT_TRUE(later.has_value());
  EXPECT_GT(later->Draws(), z->Draws());

  run.words = {"init"};
  run.timeout_ms = 0;
  EXPECT_EQ(RunShow(run).status, 3);
  EXPECT_FALSE(std::filesystem::exists(target)) << "init removes the journal the link names";
}

TEST(JournalEdges, AWriterThreadThatCannotStartLeavesTheShowWithoutAJournal) {
  if (!OrdinaryUserCanRun(TahlosBinary())) GTEST_SKIP() << "the unprivileged user cannot reach the build's program";
  ShowRun run = Show(NewShowDir(4), 4, kSeed);
  run.user = AsOrdinaryUser(run.dir);
  // The limit counts the user's threads together with the processes and does not bind root, so the
  // run needs the ordinary user for the thread's start to fail.
  run.limits = {{RLIMIT_NPROC, 1}};  // the program itself, and no thread more
  // The leak checker of a sanitizer build needs a thread of its own at the end.
  run.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  run.timeout_ms = 40000;
  const RunResult r = RunShow(run);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_FALSE(std::filesystem::exists(JournalPath(run.dir)));
  // The text is matched only up to the bracket, because the system's own wording of the error
  // follows it.
  EXPECT_NE(r.err.find("Journal t.bin.show cannot be written: its thread cannot start ("),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("the show goes on without it\n"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 2) << "its line and the timeout's: " << r.err;
  // Some draws must follow the failure: a show that stopped or hung at its first journal would not
  // get past five letter cues.
  EXPECT_GT(LetterCues(ReadCues(run.dir + "/cues.txt"), ReadCues(run.dir + "/cues.txt").size()), 5)
      << "the show went on";
}

}  // namespace
}  // namespace tahlos::test
