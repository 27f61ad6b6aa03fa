// What a start removes beside an output: the temporary files a killed run
// left, never one that a program is writing now.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/durable.h"
#include "platform/io/temp_file.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StaleTemporaries, OnlyThoseNoProgramHoldsGo) {
  const std::string dir = test::MakeTempDir();
  const std::string target = dir + "/show.wav";
  TempFile live;
  ASSERT_EQ(live.Create(target, 0644), 0);
  const std::string live_name = fs::path(live.Path()).filename().string();
  // Left by a killed run: the same form of name, held by nobody.
  test::WriteWholeFile(dir + "/.show.wav.Ab12Cd", "killed");
  // Not of this output, or not of the form.
  for (const char* other : {".show.wav.part", ".show.wav.Ab12Cde", ".other.wav.Ab12Cd", "show.wav"})
    test::WriteWholeFile(dir + "/" + other, "someone else's");
  fs::create_directory(dir + "/.show.wav.folder");

  RemoveStaleTemporaries(target);
  std::vector<std::string> expected = {".other.wav.Ab12Cd", ".show.wav.Ab12Cde", ".show.wav.folder", ".show.wav.part",
                                       live_name, "show.wav"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir), expected);

  // Once renamed over its target it is the target, and nothing is left.
  ASSERT_EQ(live.Commit(), 0);
  RemoveStaleTemporaries(target);
  expected.erase(std::find(expected.begin(), expected.end(), live_name));
  EXPECT_EQ(Names(dir), expected);
  EXPECT_EQ(test::ReadWholeFile(target), "");
}

}  // namespace
}  // namespace tahlos
