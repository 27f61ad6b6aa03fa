// What the state stream says about the waits an operator drives, and that it
// stays beside the show: the same show with and without it, a FIFO and its
// reader going away.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "facts/show_facts.h"
#include "platform/host/host_base.h"
#include "support/subprocess.h"

namespace tahlos::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::vector<json> ReadStates(const std::string& path) {
  std::vector<json> states;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) states.push_back(json::parse(line));
  return states;
}

// The cue log's time of the first cue with this name.
long CueTime(const std::string& cuelog, const std::string& name) {
  std::istringstream in(ReadWholeFile(cuelog));
  for (std::string line; std::getline(in, line);)
    if (line.ends_with("snd" + name)) return std::stol(line.substr(0, line.find('\t')));
  return -1;
}

TEST(StateStream, SaysWhatTheWaitIsAndWhatItWaitsFor) {
  const std::string dir = MakeTempDir();
  // The titles' last cue, then their 5 s wait; the show then stands paused.
  WriteWholeFile(dir + "/input.txt",
                 "on zabavu.WAV +5500 key 2\n"       // ticket 2 over the drum
                 "on zabavu.WAV +6000 key x\n"       // closes it
                 "on zabavu.WAV +6200 key +\n"       // the pace 250 ms longer
                 "on zabavu.WAV +6400 key ctrl+q\n"  // the quit dialog
                 "on zabavu.WAV +6800 key n\n"       // ... left again
                 "on zabavu.WAV +7000 click right\n" // the first draw
                 "on kppt.wav +1500 click left\n"    // paused in the wait after it
                 "on kppt.wav +2500 click right\n"   // the second draw
                 "on kppt.wav +4500 click left\n"    // paused after it
                 "on kppt.wav +4800 key ctrl+q\n"
                 "on kppt.wav +5100 key a\n");       // ends the program
  RunOptions run;
  run.args = {"4", dir + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_SEED", "1"}, {"TAHLOS_INPUT", dir + "/input.txt"},
             {"TAHLOS_CUELOG", dir + "/cues.txt"}, {"TAHLOS_STATE", dir + "/state.jsonl"},
             {"TAHLOS_TIMEOUT_MS", "120000"}};
  const RunResult result = RunProgram(TahlosBinary(), run);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<json> states = ReadStates(dir + "/state.jsonl");

  // The modes in the order they came, each run of one mode once.
  std::vector<std::string> modes;
  for (const json& s : states)
    if (modes.empty() || modes.back() != s["mode"]) modes.push_back(s["mode"]);
  // The ticket view is part of the pause; the titles go straight to the pause that opens the game.
  const std::vector<std::string> expected = {"titles", "paused", "quit",    "paused", "draw", "running",
                                             "paused", "draw",   "running", "paused", "quit"};
  EXPECT_EQ(modes, expected);

  const json* ticket = nullptr;
  const json* running = nullptr;
  for (const json& s : states) {
    if (!ticket && s["ticket_shown"] == 2) ticket = &s;
    if (!running && s["mode"] == "running") running = &s;
  }
  ASSERT_TRUE(ticket && running);
  EXPECT_EQ((*ticket)["mode"], "paused");
  EXPECT_EQ((*ticket)["pace_ms"], 1000);
  // The wait after the first draw starts with its announcement and lasts the
  // new pace: its steps of 10 ms, each after a mouse poll.
  EXPECT_EQ((*running)["pace_ms"], 1250);
  EXPECT_EQ((*running)["draws"], 1);
  const long letter = (*running)["ms"];
  const long steps = 1250 / facts::kWaitStepMs;
  EXPECT_EQ((*running)["wait_ends_at"].get<long>(),
            letter + (steps * facts::kWaitStepMs * 1000 + (steps - 1) * HostBase::kPollCostNs / 1000) / 1000);
  EXPECT_EQ(letter, CueTime(dir + "/cues.txt", (*running)["ball"]["letter"].get<std::string>() + facts::kNumberSuffix));
}

// Runs one seeded show with screenshots at named moments; with state, the
// stream goes to a file and the operator's window is open.
struct Outcome {
  std::string cues;
  std::vector<std::pair<std::string, std::string>> shots;  // name, PNG bytes
};

Outcome RunSeeded(const std::string& dir, bool with_state, int tickets, uint64_t seed) {
  WriteWholeFile(dir + "/input.txt",
                 "on kolostes.WAV +600 shot wheel\n"
                 "on cililink.WAV +300 shot duel\n"
                 "on POZOR.WAV +200 shot award\n"
                 "on Absolut.wav +100 shot winner\n");
  RunOptions run;
  run.args = {std::to_string(tickets), dir + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", std::to_string(seed)},
             {"TAHLOS_INPUT", dir + "/input.txt"}, {"TAHLOS_SHOTS", dir + "/shots"},
             {"TAHLOS_CUELOG", dir + "/cues.txt"},
             {"TAHLOS_STATE", with_state ? std::optional<std::string>(dir + "/state.jsonl") : std::nullopt},
             {"TAHLOS_PRESENTER", with_state ? std::optional<std::string>("1") : std::nullopt}};
  const RunResult result = RunProgram(TahlosBinary(), run);
  EXPECT_EQ(result.status, 0) << result.err;
  Outcome out{ReadWholeFile(dir + "/cues.txt"), {}};
  for (const char* name : {"wheel", "duel", "award", "winner", "exit"})
    out.shots.emplace_back(name, ReadWholeFile(dir + "/shots/" + name + ".png"));
  EXPECT_EQ(fs::exists(dir + "/state.jsonl"), with_state);
  // Headless, the operator's window draws off screen for its own pictures.
  EXPECT_EQ(fs::exists(dir + "/shots/operator-wheel.png"), with_state);
  return out;
}

TEST(StateStream, LeavesTheShowAsItIs) {
  for (const auto& [tickets, seed] : {std::pair{4, uint64_t{17}}, std::pair{20, uint64_t{8}}}) {
    const Outcome off = RunSeeded(MakeTempDir(), false, tickets, seed);
    const Outcome on = RunSeeded(MakeTempDir(), true, tickets, seed);
    ASSERT_FALSE(off.cues.empty());
    EXPECT_EQ(on.cues, off.cues) << tickets << " tickets, seed " << seed;
    for (size_t i = 0; i < off.shots.size(); ++i) {
      EXPECT_FALSE(off.shots[i].second.empty()) << off.shots[i].first;
      EXPECT_TRUE(on.shots[i].second == off.shots[i].second) << off.shots[i].first << ", seed " << seed;
    }
  }
}

RunOptions FifoShow(const std::string& dir) {
  RunOptions run;
  run.args = {"6", dir + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "4"},
             {"TAHLOS_CUELOG", dir + "/cues.txt"}, {"TAHLOS_STATE", dir + "/fifo"}};
  return run;
}

TEST(StateStream, AFifoWithoutAReaderDoesNotHoldTheShow) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  const RunResult result = RunProgram(TahlosBinary(), FifoShow(dir));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(ReadWholeFile(dir + "/cues.txt").find("opravdu.WAV"), std::string::npos);
}

TEST(StateStream, AReaderThatNeverReadsDoesNotHoldTheShow) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  const int reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const RunResult stuck = RunProgram(TahlosBinary(), FifoShow(dir));
  close(reader);
  EXPECT_EQ(stuck.status, 0) << stuck.err;
  EXPECT_NE(stuck.err.find("TAHLOS_STATE: " + dir + "/fifo"), std::string::npos) << stuck.err;

  const std::string plain = MakeTempDir();
  RunOptions without = FifoShow(plain);
  without.env.emplace_back("TAHLOS_STATE", std::nullopt);
  ASSERT_EQ(RunProgram(TahlosBinary(), without).status, 0);
  EXPECT_EQ(ReadWholeFile(dir + "/cues.txt"), ReadWholeFile(plain + "/cues.txt"));
}

TEST(StateStream, AReaderThatGoesAwayIsNamedAndTheShowGoesOn) {
  const std::string dir = MakeTempDir();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader takes the first lines and goes.
  std::string first_lines;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    char buffer[8192];
    while (first_lines.find('\n') == std::string::npos) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      first_lines.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
  });
  // Without a reader yet the show would write nothing: give it one first.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const RunResult result = RunProgram(TahlosBinary(), FifoShow(dir));
  reader.join();
  EXPECT_EQ(result.status, 0) << result.err;
  ASSERT_NE(first_lines.find('\n'), std::string::npos);
  const json first = json::parse(first_lines.substr(0, first_lines.find('\n')));
  EXPECT_EQ(first["tickets"], 6);
  EXPECT_NE(result.err.find("TAHLOS_STATE: " + fifo), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(ReadWholeFile(dir + "/cues.txt").find("opravdu.WAV"), std::string::npos) << "the show went on to its end";
}

TEST(StateStream, AFileThatCannotBeMadeStopsBeforeTheShow) {
  const std::string dir = MakeTempDir();
  RunOptions run;
  run.args = {"2", dir + "/tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"},
             {"TAHLOS_STATE", dir + "/no/such/dir/state.jsonl"}};
  const RunResult result = RunProgram(TahlosBinary(), run);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("TAHLOS_STATE: cannot open"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir + "/tickets.bin")) << "stopped before the ticket tools ran";
}

}  // namespace
}  // namespace tahlos::test
