/*
 * Checks the printer output, whose destination is taken from TAHLOS_LPT1: a path is appended to,
 * and a value starting with a bar is run as a shell command fed through its standard input. The
 * first write opens the destination and LstClose ends the job, so each test sets the variable
 * before it writes and closes before it reads the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/runtime/halt.h"
#include "platform/io/printer.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ReadWholeFile;
using test::ScopedEnv;

// Returns status 0 when fn ends without a Halt, together with what was written to standard error.
std::pair<int, std::string> Stops(const std::function<void()>& fn) {
  testing::internal::CaptureStderr();
  int status = 0;
  try {
    fn();
  } catch (const Halt& h) {
    status = h.status;
  }
  return {status, testing::internal::GetCapturedStderr()};
}

TEST(Printer, AFileIsAppendedToWithCrLfLineEnds) {
  const std::string path = test::MakeTempDir() + "/lpt1";
  test::WriteWholeFile(path, "earlier\r\n");
  ScopedEnv lpt("TAHLOS_LPT1", path);
  // The two writes share one line, as LstWrite adds no line end; the call without text adds an
  // empty line.
  LstWrite("3,");
  LstWriteLn("25,");
  LstWriteLn();
  LstClose();
  EXPECT_EQ(ReadWholeFile(path), "earlier\r\n3,25,\r\n\r\n");
}

TEST(Printer, NothingIsOpenedWithoutAWrite) {
  const std::string dir = test::MakeTempDir();
  // Had the command been started, its exit status 3 would turn the close into an error.
  ScopedEnv lpt("TAHLOS_LPT1", "|touch " + dir + "/ran; exit 3");
  auto [status, err] = Stops([] { LstClose(); });
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(ReadWholeFile(dir + "/ran"), "") << "the command never ran";
  EXPECT_TRUE(err.empty());
}

TEST(Printer, ACommandReceivesTheBytesOnItsStandardInput) {
  const std::string out = test::MakeTempDir() + "/printed";
  ScopedEnv lpt("TAHLOS_LPT1", "|cat > " + out);
  LstWriteLn("1,21,41,61,81,");
  LstClose();
  EXPECT_EQ(ReadWholeFile(out), "1,21,41,61,81,\r\n");
}

TEST(Printer, EachCloseEndsOneJob) {
  const std::string dir = test::MakeTempDir();
  ScopedEnv lpt("TAHLOS_LPT1", "|cat >> " + dir + "/jobs; echo end of job >> " + dir + "/jobs");
  LstWriteLn("1,");
  LstClose();
  // The second line is written only after cat sees the end of its input, so finding it here proves
  // that the close waited for the command.
  EXPECT_EQ(ReadWholeFile(dir + "/jobs"), "1,\r\nend of job\n") << "the command has finished at the close";
  // A write after a close starts the command afresh, giving a second job.
  LstWriteLn("2,");
  LstClose();
  EXPECT_EQ(ReadWholeFile(dir + "/jobs"), "1,\r\nend of job\n2,\r\nend of job\n");
}

TEST(Printer, FailuresAreRuntimeError160) {
  const std::string dir = test::MakeTempDir();
  struct Case {
    std::string setting;
    std::string why;
  };
  const Case cases[] = {
      {"|cat > /dev/null; exit 3", "the command exits nonzero"},
      {"|exec 0<&-; sleep 0.1; exit 4", "the command closes its input and fails"},
      {dir + "/no/such/dir/lpt1", "the device cannot be opened"},
      {"/dev/full", "the device is full"},
  };
  // The failure may surface in the write or, as with a command that reads everything and then
  // exits with 3, only at the close. Both ways must give 160.
  for (const Case& c : cases) {
    ScopedEnv lpt("TAHLOS_LPT1", c.setting);
    auto [status, err] = Stops([] {
      const std::string block(1 << 20, 'x');  // more than a pipe holds
      try {
        LstWrite(block);
      } catch (const Halt&) {
        LstClose();  // the command is waited for all the same
        throw;
      }
      LstClose();
    });
    EXPECT_EQ(status, 160) << c.why;
    // Searching backwards from position 0 can match only at the start, so the error has to be the
    // first thing said.
    EXPECT_EQ(err.rfind("Runtime error 160", 0), 0u) << c.why << ": " << err;
  }
}

}  // namespace
}  // namespace tahlos
