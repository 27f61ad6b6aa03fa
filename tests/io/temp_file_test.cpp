/*
 * Checks WriteWhole against real files in fresh temporary folders. One test passes a callback that
 * puts bytes into the open FILE and then reports success or failure, and afterwards looks at the
 * return value, the reason, the target's contents and the folder listing. The other aims at a
 * folder that does not exist and expects the system's error text without the callback having run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/temp_file.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;

// directory_iterator gives no fixed order, so comparing the result whole works only while a single
// name is expected.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  return names;
}

// A file written whole: the new bytes replace the old only when the writer
// succeeds; a failed writer or a failed close leaves the old file and its
// reason, and no temporary file stays.
TEST(WriteWhole, ReplacesTheFileOnlyWhenAllOfItIsWritten) {
  struct Case {
    const char* name;
    bool writer_succeeds;
    const char* expected_file;
    const char* expected_why;
  };
  const Case cases[] = {
      {"a complete write", true, "new bytes", ""},
      {"a writer that fails", false, "old bytes", "the encoder gave up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = test::MakeTempDir();
    const std::string path = dir + "/picture.png";
    test::WriteWholeFile(path, "old bytes");
    std::string why;
    const bool written = WriteWhole(
        path,
        [&c](std::FILE* f, std::string& reason) {
          // The failing case writes the same bytes first, so the old file has to survive a failure
          // that comes after output.
          std::fputs("new bytes", f);
          if (!c.writer_succeeds) reason = "the encoder gave up";
          return c.writer_succeeds;
        },
        why);
    EXPECT_EQ(written, c.writer_succeeds);
    EXPECT_EQ(why, c.expected_why);
    EXPECT_EQ(test::ReadWholeFile(path), c.expected_file);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"picture.png"}) << "no temporary file left";
  }
}

TEST(WriteWhole, AFolderThatIsNotThereIsTheSystemsReason) {
  const std::string dir = test::MakeTempDir();
  std::string why;
  bool called = false;
  EXPECT_FALSE(WriteWhole(
      dir + "/gone/picture.png",
      [&called](std::FILE*, std::string&) {
        called = true;
        return true;
      },
      why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tahlos
