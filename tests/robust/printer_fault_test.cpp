// A printer command that fails is reported once, with the command's own
// reason, however far the printout got before the failure showed; one that
// never ends does not hang the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform/runtime/halt.h"
#include "platform/io/printer.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

TEST(PrinterFault, IsOneLineWithTheCommandsExitStatus) {
  struct Case {
    const char* command;
    size_t bytes;  // a block larger than a pipe holds makes the write itself fail
    const char* reason;
  };
  const Case cases[] = {
      {"|exit 3", 1 << 20, "exited with status 3"},
      {"|exit 3", 10, "exited with status 3"},
      {"|kill -9 $$", 1 << 20, "killed by signal 9"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv lpt("TAHLOS_LPT1", std::string(c.command));
    testing::internal::CaptureStderr();
    int status = 0;
    try {
      LstWrite(std::string(c.bytes, 'x'));
      LstClose();
    } catch (const Halt& h) {
      status = h.status;
    }
    int again = 0;
    try {
      LstClose();  // as the program's end does after any stop
    } catch (const Halt& h) {
      again = h.status;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 160) << c.command << " " << c.bytes;
    EXPECT_EQ(again, 0) << c.command << " " << c.bytes;
    EXPECT_EQ(err, "Runtime error 160: printer command \"" + std::string(c.command + 1) + "\": " + c.reason + "\n")
        << c.bytes;
  }
}

// The exit status decides: a command that ends well without reading its
// input has printed, however much was still to come, on every run.
TEST(PrinterFault, ACommandThatExitsZeroUnreadSucceedsEveryTime) {
  for (const char* command : {"|true", "|exit 0", "|head -c 1 > /dev/null"}) {
    for (size_t bytes : {size_t{10}, size_t{1} << 20}) {
      test::ScopedEnv lpt("TAHLOS_LPT1", std::string(command));
      for (int run = 0; run < 5; ++run) {
        testing::internal::CaptureStderr();
        int status = 0;
        try {
          LstWrite(std::string(bytes, 'x'));
          LstClose();
        } catch (const Halt& h) {
          status = h.status;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << command << " " << bytes << " run " << run << ": " << err;
        EXPECT_EQ(err, "");
      }
    }
  }
}

// Shortens the wait for a command for one test.
class Patience {
 public:
  explicit Patience(std::chrono::milliseconds ms) { SetLstPatience(ms); }
  ~Patience() { SetLstPatience(kLstPatience); }
};

bool Running(pid_t pid) { return ::kill(pid, 0) == 0; }

// A command that never ends, whether it reads its input or not, stops the
// program after the patience and is ended with what it started.
TEST(PrinterFault, ACommandThatNeverEndsIsEndedAfterThePatience) {
  const Patience short_wait(std::chrono::milliseconds(300));
  struct Case {
    const char* command;
    size_t bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cat > /dev/null; exec sleep 1000", 10, "not finished 300 ms after the end of its input"},
      {"exec sleep 1000", 10, "not finished 300 ms after the end of its input"},
      {"exec sleep 1000", 1 << 20, "not reading its input for 300 ms"},
  };
  for (const Case& c : cases) {
    const std::string dir = test::MakeTempDir();
    test::ScopedEnv lpt("TAHLOS_LPT1", "|echo $$ > " + dir + "/pid; " + c.command);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
      LstWrite(std::string(c.bytes, 'x'));
      LstClose();
    } catch (const Halt& h) {
      status = h.status;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 160) << c.command;
    EXPECT_EQ(err, "Runtime error 160: printer command \"echo $$ > " + dir + "/pid; " + c.command + "\": " +
                       c.reason + "\n");
    EXPECT_GE(waited, std::chrono::milliseconds(300)) << c.command;
    const pid_t pid = static_cast<pid_t>(std::stol(test::ReadWholeFile(dir + "/pid")));
    EXPECT_FALSE(Running(pid)) << c.command << ": the command was ended";
  }
}

}  // namespace
}  // namespace tahlos
