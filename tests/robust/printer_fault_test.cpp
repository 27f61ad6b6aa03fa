// A printer command that fails is reported once, with the command's own
// reason, however far the printout got before the failure showed.
#include <gtest/gtest.h>

#include <string>

#include "platform/halt.h"
#include "platform/printer.h"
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
      {"|exit 0", 1 << 20, "Broken pipe"},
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

}  // namespace
}  // namespace tahlos
