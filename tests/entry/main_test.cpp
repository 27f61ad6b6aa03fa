// TahlosMain in the test process: the status it returns and what it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "entry/losy.h"
#include "entry/tahlos.h"
#include "platform/host/host.h"
#include "support/headless.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

struct Ended {
  int status;
  std::string out, err;
};

// Calls TahlosMain in this process with the program name put in as argv[0], and captures both
// streams. Globals the run sets stay readable afterwards.
Ended Main(std::vector<const char*> args) {
  args.insert(args.begin(), "tahlos");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = TahlosMain(static_cast<int>(args.size()), args.data());
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

TEST(TahlosMain, ReturnsTheStatusOfEveryEnd) {
  test::ScopedEnv video("TAHLOS_VIDEO", "headless");
  const std::string dir = test::MakeTempDir();
  // A ticket takes 25 bytes, so 24 are one short of the single ticket asked for.
  test::WriteWholeFile(dir + "/short.bin", std::string(24, '\x01'));
  // The cases keep pointers from c_str(), so these strings must outlive the table.
  const std::string missing = dir + "/missing.bin", short_file = dir + "/short.bin";
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string out_start;
  };
  // The usage text comes with status 0 when nothing was asked for, but with 1 when a count lacks
  // its file name.
  const Case cases[] = {
      {{}, 0, "\nHra TAHLOS se spousti nasledujicim zpusobem:\n"},
      {{"21", "t.bin"}, 1, "\nParametr \" 21 \" je nepripustny, zadejte cislo 1 az 20\n"},
      {{"3"}, 1, "\nHra TAHLOS"},
      {{"1", missing.c_str()}, 1, "\n"},
      {{"1", short_file.c_str()}, 1, "\nPocet losu v souboru je mensi nez pozadovanych 1\n*** program ukoncen ***\n"},
  };
  for (const Case& c : cases) {
    const Ended e = Main(c.args);
    EXPECT_EQ(e.status, c.status) << e.out << e.err;
    EXPECT_EQ(e.out.rfind(c.out_start, 0), 0u) << e.out;
  }
}

// With no parameters the run would normally print the usage text and return 0. Status 1 and empty
// output show that the setting is checked earlier.
TEST(TahlosMain, ABadSettingStopsBeforeAnything) {
  test::ScopedEnv video("TAHLOS_VIDEO", "teletype");
  const Ended e = Main({});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out, "") << "not even the usage text";
  EXPECT_NE(e.err.find("TAHLOS_VIDEO"), std::string::npos) << e.err;
}

TEST(TahlosMain, PutsTheHostOfTheCallerBack) {
  test::ScopedEnv video("TAHLOS_VIDEO", "headless");
  HeadlessShow show(ShowOptions{.graphics = false});
  // Taken while the show is alive, so this is the host that must be current again once the nested
  // run returns.
  Host* mine = &TheHost();
  EXPECT_EQ(Main({}).status, 0);
  EXPECT_EQ(&TheHost(), mine);
}

TEST(TahlosMain, AShowRunsToTheClosingCredits) {
  test::ScopedEnv video("TAHLOS_VIDEO", "headless");
  test::ScopedEnv op("TAHLOS_OPERATOR", "auto");
  test::ScopedEnv seed("TAHLOS_SEED", "12345");
  const std::string tickets = test::MakeTempDir() + "/t.bin";
  const Ended e = Main({"3", tickets.c_str(), "init", "=3", "=03"});
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(PocetLosu, 3);
  EXPECT_EQ(Soubor, tickets);
  // Three tickets of 25 bytes each.
  EXPECT_EQ(test::ReadWholeFile(tickets).size(), 75u);
}

}  // namespace
}  // namespace tahlos
