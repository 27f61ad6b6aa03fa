// The set's id and the tickets' digests in the state stream of the real
// program, held against sha256sum over the same bytes and texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace tahlos::test {
namespace {

using nlohmann::json;

// n valid tickets: ticket k holds row r of column c as (c-1)*20 + (3k + r) % 20 + 1.
std::string Tickets(int n) {
  std::string bytes;
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes += static_cast<char>((c - 1) * 20 + (3 * k + r) % 20 + 1);
  return bytes;
}

// The first `digits` hex digits of sha256sum over the text.
std::string Sha256Sum(const std::string& dir, const std::string& text, size_t digits) {
  WriteWholeFile(dir + "/hashed", text);
  RunOptions o;
  o.args = {dir + "/hashed"};
  const RunResult r = RunProgram("/usr/bin/sha256sum", o);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out.substr(0, digits);
}

std::string CellsText(const std::string& file, int ticket) {
  std::string text;
  for (int i = 0; i < 25; ++i)
    text += (i > 0 ? "," : "") + std::to_string(static_cast<uint8_t>(file[static_cast<size_t>(25 * (ticket - 1) + i)]));
  return text;
}

TEST(StateProof, SetOfTheFileAndADigestPerTicketInPlay) {
  struct Case {
    const char* what;
    std::string file;
    int in_play;
    size_t hashed;  // bytes the set's id covers
  };
  const Case cases[] = {
      {"four of twenty-two tickets", Tickets(22), 4, 500},
      {"all of six tickets and a torn seventh", Tickets(6) + std::string(11, '\x01'), 6, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir();
    WriteWholeFile(dir + "/t.bin", c.file);
    WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
    RunOptions run;
    run.args = {std::to_string(c.in_play), dir + "/t.bin"};
    run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_INPUT", dir + "/quit.script"}, {"TAHLOS_SEED", "5"},
               {"TAHLOS_JOURNAL", "off"}, {"TAHLOS_STATE", dir + "/state.jsonl"}};
    const RunResult r = RunProgram(TahlosBinary(), run);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string set = Sha256Sum(dir, c.file.substr(0, c.hashed), 8);
    std::vector<std::string> digests;
    for (int t = 1; t <= c.in_play; ++t)
      digests.push_back(Sha256Sum(dir, set + ":" + std::to_string(t) + ":" + CellsText(c.file, t), 16));
    std::istringstream lines(ReadWholeFile(dir + "/state.jsonl"));
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
      const json state = json::parse(line);
      if (state.at("mode") == "start") continue;
      EXPECT_EQ(state.at("set"), set) << line;
      EXPECT_EQ(state.at("digests").get<std::vector<std::string>>(), digests) << line;
      ++checked;
    }
    EXPECT_GT(checked, 0) << "a state after text mode";
  }
}

}  // namespace
}  // namespace tahlos::test
