/*
 * Checks what the console functions send to a terminal, a pipe and a full device. WithStdout swaps
 * the process's standard output for a chosen descriptor while a function runs, and a Pty supplies
 * a terminal whose output Drain collects from the master side. Colours and screen control are
 * expected only on a terminal with NO_COLOR unset. The last two tests run the whole program and
 * look at its exit status and error text.
 */
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/io/console.h"
#include "platform/runtime/halt.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ScopedEnv;

// Runs fn with standard output on fd, then puts the test's own back.
void WithStdout(int fd, const std::function<void()>& fn) {
  // Text still buffered for the old output must leave before the descriptor changes, or it would
  // land in fd.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  try {
    fn();
  } catch (...) {
    // A Halt from fn passes through here; without the restore the rest of the test run would keep
    // writing to fd.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    throw;
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

// Collects what is waiting now. In non-blocking mode the read fails once nothing is left, where it
// would otherwise wait for more because the other end is still open. The flag stays set on fd.
std::string Drain(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// A pseudo-terminal pair: the slave serves as the program's terminal, and the master gives back
// the bytes written to it. Both ends close with the object.
struct Pty {
  int master = -1, slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    close(master);
    close(slave);
  }
};

TEST(Console, AttributesBecomeAnsiColoursOnATerminal) {
  ScopedEnv no_color("NO_COLOR", std::nullopt);
  struct Case {
    int attribute;
    const char* sequence;
  };
  // The attribute has blue in bit 0 and red in bit 2, while ANSI counts them the other way round:
  // 1 becomes 34 and 4 becomes 31. Attributes 8 to 15 take the bright range from 90, so 12 = 8 + 4
  // becomes 91.
  const Case cases[] = {{0, "\x1b[0;30;40m"},  {1, "\x1b[0;34;40m"},  {2, "\x1b[0;32;40m"},  {3, "\x1b[0;36;40m"},
                        {4, "\x1b[0;31;40m"},  {5, "\x1b[0;35;40m"},  {6, "\x1b[0;33;40m"},  {7, "\x1b[0;37;40m"},
                        {8, "\x1b[0;90;40m"},  {9, "\x1b[0;94;40m"},  {10, "\x1b[0;92;40m"}, {11, "\x1b[0;96;40m"},
                        {12, "\x1b[0;91;40m"}, {13, "\x1b[0;95;40m"}, {14, "\x1b[0;93;40m"}, {15, "\x1b[0;97;40m"}};
  for (const Case& c : cases) {
    Pty pty;
    WithStdout(pty.slave, [&] {
      TextColor(c.attribute);
      Write("x");
    });
    EXPECT_EQ(Drain(pty.master), std::string(c.sequence) + "x") << "attribute " << c.attribute;
  }
}

TEST(Console, TerminalGetsClearScreenLineBreaksAndAResetAtTheEnd) {
  ScopedEnv no_color("NO_COLOR", std::nullopt);
  Pty pty;
  WithStdout(pty.slave, [] {
    ClrScr();
    TextColor(14);
    WriteLn("Maximalni shoda je 4");
    EndConsole();
  });
  // The terminal itself turns the line feed into CR LF.
  EXPECT_EQ(Drain(pty.master), "\x1b[2J\x1b[H\x1b[0;93;40mMaximalni shoda je 4\r\n\x1b[0m");
}

TEST(Console, NoColourWithNoColorSetOrOutputInAPipe) {
  {
    ScopedEnv no_color("NO_COLOR", "1");
    Pty pty;
    WithStdout(pty.slave, [] {
      TextColor(15);
      WriteLn("plain");
    });
    EXPECT_EQ(Drain(pty.master), "plain\r\n");
  }
  ScopedEnv no_color("NO_COLOR", std::nullopt);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // In a pipe neither the clear screen, the colours nor the closing reset may leave a byte, and no
  // terminal adds a CR.
  WithStdout(p[1], [] {
    ClrScr();
    TextColor(15);
    Write("a");
    TextColor(7);
    WriteLn("b");
    EndConsole();
  });
  close(p[1]);
  EXPECT_EQ(Drain(p[0]), "ab\n");
  close(p[0]);
}

TEST(Console, AFailedWriteIsRuntimeError101WithTheReason) {
  // This device opens normally and then refuses every write for lack of space, so the error comes
  // from the write.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  testing::internal::CaptureStderr();
  int status = 0;
  try {
    WithStdout(full, [] { WriteLn("lost"); });
  } catch (const Halt& h) {
    status = h.status;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  close(full);
  EXPECT_EQ(status, 101);
  EXPECT_NE(err.find("Runtime error 101"), std::string::npos) << err;
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
}

TEST(Console, ProgramWritingToAFullDiskEndsWithRuntimeError101) {
  test::RunOptions o;  // no parameters: the usage text goes to the full disk
  o.stdout_path = "/dev/full";
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err.rfind("Runtime error 101", 0), 0u) << r.err;
}

TEST(Console, ProgramWritingToAClosedPipeEndsWithRuntimeError101) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // With the only read end closed before the start, the program's write meets a broken pipe.
  close(p[0]);
  test::RunOptions o;
  o.stdout_fd = p[1];
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
  close(p[1]);
  // 141 is 128 + 13, the shell's way of reporting death by signal 13; an ordinary exit with 101
  // shows that the program outlived the failed write.
  EXPECT_EQ(r.status, 101) << "killed silently by SIGPIPE gives 141";
  EXPECT_NE(r.err.find("Broken pipe"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tahlos
