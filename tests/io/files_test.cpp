/*
 * Checks how DOS names become host paths and how BinFile reads, writes and replaces files. A
 * failed open is returned as an errno value, while an error in a later operation stops the program
 * through a Halt, which Stops turns into a status and a text. A file opened with CreateReplacing
 * takes its target's place only at Close; if the object ends before that, the old contents stay.
 * The replacing tests also list the directory, to see that no temporary file is left.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ReadWholeFile;
using test::ScopedEnv;
using test::WriteWholeFile;

// Lists a directory without its two dot entries. The order is whatever readdir gives, so a test
// expecting several names would have to sort them.
std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

// The status and the stderr text of a run-time error inside fn.
std::pair<int, std::string> Stops(const std::function<void()>& fn) {
  testing::internal::CaptureStderr();
  // Stays -1 when fn returns without a Halt, which no expected status equals.
  int status = -1;
  try {
    fn();
  } catch (const Halt& h) {
    status = h.status;
  }
  return {status, testing::internal::GetCapturedStderr()};
}

TEST(HostPath, DosNamesMapOntoDriveDAndHostNamesStayAsGiven) {
  ScopedEnv drive("TAHLOS_DRIVE_D", "/srv/show");
  struct Case {
    const char* name;
    const char* path;
  };
  // Only a name that begins with the drive letter, a colon and a backslash is mapped, in either
  // case of the letter. The others keep even their backslashes.
  const Case cases[] = {
      {"d:\\tp70\\sndVORKAN.WKS", "/srv/show/tp70/sndVORKAN.WKS"},
      {"D:\\tp70\\sndPOZOR.WAV", "/srv/show/tp70/sndPOZOR.WAV"},
      {"d:\\x", "/srv/show/x"},
      {"tickets.bin", "tickets.bin"},
      {"dir/d:\\x", "dir/d:\\x"},
      {"d:plain", "d:plain"},
      {"/tmp/a\\b", "/tmp/a\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.name), c.path) << c.name;
}

TEST(HostPath, DriveDWithATrailingSlashOrNoneIsTheSame) {
  ScopedEnv drive("TAHLOS_DRIVE_D", "assets/");
  EXPECT_EQ(HostPath("d:\\tp70\\sndA"), "assets/tp70/sndA");
  // This hides the first setting until the end of the test; with no drive set, the current
  // directory stands in for it.
  ScopedEnv unset("TAHLOS_DRIVE_D", std::nullopt);
  EXPECT_EQ(HostPath("d:\\tp70\\sndA"), "./tp70/sndA");
}

TEST(BinFile, OpenFailuresAreResultsWithTheSystemsReason) {
  const std::string dir = test::MakeTempDir();
  BinFile f;
  EXPECT_EQ(f.OpenRead(dir + "/missing"), ENOENT);
  EXPECT_EQ(f.LastReason(), "No such file or directory");
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Create(dir + "/no/such/dir/file"), ENOENT);
  EXPECT_EQ(f.CreateReplacing(dir + "/no/such/dir/file"), ENOENT);
  // The same object is tried again after each failure, so a failed open must leave it usable.
  EXPECT_EQ(f.Create(dir), EISDIR);
}

TEST(BinFile, WritesReadsAndSizes) {
  const std::string path = test::MakeTempDir() + "/data";
  {
    BinFile f;
    ASSERT_EQ(f.Create(path), 0);
    f.BlockWrite("abcdef", 6);
    f.Close();
  }
  BinFile f;
  ASSERT_EQ(f.OpenRead(path), 0);
  EXPECT_EQ(f.Size(), 6);
  char buf[4] = {};
  // Asking for the size must not move the read position: the first three bytes still follow.
  f.BlockRead(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  f.Close();
}

TEST(BinFile, FailuresAfterTheOpenAreRuntimeErrors) {
  const std::string path = test::MakeTempDir() + "/short";
  WriteWholeFile(path, "ab");
  auto [read_status, read_err] = Stops([&] {
    BinFile f;
    f.OpenRead(path);
    char buf[3];
    // Two bytes are there and three are asked for; a short read is an error, not a smaller result.
    f.BlockRead(buf, 3);
  });
  EXPECT_EQ(read_status, 100);
  EXPECT_NE(read_err.find("Runtime error 100"), std::string::npos);
  EXPECT_NE(read_err.find(path), std::string::npos) << "names the file";

  auto [write_status, write_err] = Stops([] {
    BinFile f;
    // The open succeeds here, so the failure belongs to the write. An ASSERT in a lambda leaves
    // only the lambda, and the status would then stay -1.
    ASSERT_EQ(f.Create("/dev/full"), 0);
    f.BlockWrite("x", 1);
  });
  EXPECT_EQ(write_status, 101);
  EXPECT_NE(write_err.find("Runtime error 101"), std::string::npos);
  EXPECT_NE(write_err.find("No space left on device"), std::string::npos);

  auto [closed_status, closed_err] = Stops([] {
    BinFile f;
    // No file was ever opened on this object, which gives 103.
    f.Size();
  });
  EXPECT_EQ(closed_status, 103);
  EXPECT_NE(closed_err.find("Runtime error 103"), std::string::npos);
}

TEST(BinFile, ReplacingKeepsTheOldFileUntilTheNewOneIsComplete) {
  const std::string dir = test::MakeTempDir();
  const std::string path = dir + "/tickets";
  WriteWholeFile(path, "old contents");
  // A distinct mode is set so that the check after the replacement can tell a copied mode from a
  // default one.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  {
    BinFile f;
    ASSERT_EQ(f.CreateReplacing(path), 0);
    f.BlockWrite("new", 3);
    EXPECT_EQ(ReadWholeFile(path), "old contents") << "not replaced before the close";
    f.Close();
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's permissions";
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"tickets"});

  {
    BinFile abandoned;  // ends without a close, as when a write stops the program
    ASSERT_EQ(abandoned.CreateReplacing(path), 0);
    abandoned.BlockWrite("half", 4);
  }
  // The object's end without Close must discard the four bytes and delete the file that held them.
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"tickets"}) << "no temporary file left";
}

TEST(BinFile, ReplacingAFullDiskLeavesTheOldFileByteForByte) {
  const std::string dir = test::MakeTempDir();
  const std::string path = dir + "/tickets";
  const std::string old(300, 'o');
  WriteWholeFile(path, old);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing past the size limit raises this signal, which by default ends the process; ignored, it
  // lets the write fail with an error instead.
  signal(SIGXFSZ, SIG_IGN);
  auto [status, err] = Stops([&] {
    BinFile f;
    ASSERT_EQ(f.CreateReplacing(path), 0);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again afterwards. The 500 new bytes cannot
    // fit in 200, and the old file has 300, so a partly overwritten file would differ from it.
    small.rlim_cur = 200;  // the disk is full after 200 bytes
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string data(500, 'n');
    f.BlockWrite(data.data(), data.size());
  });
  // The limit holds for the whole process and must be lifted before other tests write files.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(status, 101);
  EXPECT_NE(err.find("Runtime error 101"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(path), old);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"tickets"});
}

TEST(BinFile, ReplacingFollowsASymlinkToItsFile) {
  const std::string dir = test::MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
  WriteWholeFile(dir + "/real/tickets", "old");
  // The link's target is relative, so it has to be resolved from the link's own directory, not
  // from the current one.
  ASSERT_EQ(symlink("real/tickets", (dir + "/link").c_str()), 0);
  BinFile f;
  ASSERT_EQ(f.CreateReplacing(dir + "/link"), 0);
  f.BlockWrite("new", 3);
  f.Close();
  struct stat st;
  ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(ReadWholeFile(dir + "/real/tickets"), "new");
  EXPECT_EQ(DirEntries(dir + "/real"), std::vector<std::string>{"tickets"});
}

TEST(BinFile, ReplacingAPipeWritesIntoItInPlace) {
  const std::string dir = test::MakeTempDir();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The reader comes first: opening a FIFO for writing waits until someone has it open for
  // reading. The non-blocking flag lets this open return without a writer.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  BinFile f;
  ASSERT_EQ(f.CreateReplacing(fifo), 0);
  f.BlockWrite("bytes", 5);
  f.Close();
  char buf[8];
  // The bytes stay in the FIFO after the writer has closed, because the reader still holds it
  // open.
  EXPECT_EQ(read(reader, buf, sizeof buf), 5);
  close(reader);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  // A temporary file renamed over the name would have left a regular file here.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"fifo"});
}

}  // namespace
}  // namespace tahlos
