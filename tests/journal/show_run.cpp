/*
 * Runs the show as a separate program in a directory of its own and reads back what it leaves
 * there: the cue log, the journal and the screenshots. A ShowRun holds the settings of one run,
 * and Options turns them into arguments and environment for both RunShow and StartShow. The cue
 * helpers find positions in an uninterrupted show's log; StoppedBefore turns such a position into
 * a time limit for a second run with the same tickets and seed. Read a run's cues before starting
 * another in its directory, since each start deletes the log.
 */
#include "show_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/record/png.h"

namespace tahlos::test {

std::string NewShowDir(int tickets) {
  ShowRun run;
  run.dir = MakeTempDir();
  run.tickets = tickets;
  run.words = {"init"};
  // Callers take the t.bin left here as the tickets of their later runs.
  run.timeout_ms = 0;  // only the tickets: the show stops at once
  RunShow(run);
  return run.dir;
}

ShowRun Show(const std::string& dir, int tickets, uint64_t seed) {
  ShowRun run;
  run.dir = dir;
  run.tickets = tickets;
  run.seed = seed;
  return run;
}

namespace {

RunOptions Options(const ShowRun& run) {
  RunOptions o;
  o.args = {std::to_string(run.tickets), "t.bin"};
  o.args.insert(o.args.end(), run.words.begin(), run.words.end());
  o.cwd = run.dir;
  o.input = run.input;
  o.limits = run.limits;
  o.user = run.user;
  o.env = {{"TAHLOS_VIDEO", "headless"},
           {"TAHLOS_SEED", std::to_string(run.seed)},
           {"TAHLOS_OPERATOR", run.auto_operator ? std::optional<std::string>("auto") : std::nullopt},
           {"TAHLOS_CUELOG", run.dir + "/cues.txt"},
           {"TAHLOS_SHOTS", run.dir + "/shots"},
           {"TAHLOS_TIMEOUT_MS",
            run.timeout_ms ? std::optional<std::string>(std::to_string(*run.timeout_ms)) : std::nullopt},
           {"TAHLOS_RESUME", run.resume},
           {"TAHLOS_JOURNAL", std::nullopt},
           {"TAHLOS_INPUT", std::nullopt},
           {"TAHLOS_RECORD", std::nullopt}};
  // Added last, so an entry of the caller's, such as TAHLOS_INPUT, comes after the default of the
  // same name.
  o.env.insert(o.env.end(), run.env.begin(), run.env.end());
  std::filesystem::create_directories(run.dir + "/shots");
  // Without this, a run that plays no cue could be judged by the log of the run before it.
  std::filesystem::remove(run.dir + "/cues.txt");
  return o;
}

}  // namespace

ShowRun Interrupted(int tickets, uint64_t seed) {
  ShowRun run = Show(NewShowDir(tickets), tickets, seed);
  run.timeout_ms = 60000;
  EXPECT_EQ(RunShow(run).status, 3);
  // The returned run has no time limit, so the caller can run it again on the journal just left.
  run.timeout_ms.reset();
  EXPECT_TRUE(ReadJournal(JournalPath(run.dir)).has_value());
  return run;
}

RunResult RunShow(const ShowRun& run) { return RunProgram(TahlosBinary(), Options(run)); }

int StartShow(const ShowRun& run) { return StartProgram(TahlosBinary(), Options(run)); }

// A line is the time in milliseconds, a tab and the path; a line without a tab is skipped.
std::vector<Cue> ReadCues(const std::string& path) {
  std::vector<Cue> cues;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    cues.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, tab))), line.substr(tab + 1)});
  }
  return cues;
}

std::string JournalPath(const std::string& dir) { return dir + "/t.bin.show"; }

// A missing file and one that Decode refuses both give nullopt, and the reason is dropped.
std::optional<journal::Record> ReadJournal(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  journal::Defect vada;
  std::string why;
  return journal::Decode(ReadWholeFile(path), vada, why);
}

bool IsLetterCue(const std::string& path) {
  static const char* const kLetters[] = {"\\sndB.WAV", "\\sndI.WAV", "\\sndN.WAV", "\\sndG.WAV", "\\sndO.WAV"};
  for (const char* l : kLetters)
    if (path.ends_with(l)) return true;
  return false;
}

bool IsBonusCue(const std::string& path) {
  return path.ends_with("\\sndkolostes.WAV") || path.ends_with("\\sndcililink.WAV");
}

// Counts from 1, and n drops only on a letter cue: with letter cues at 0 and 4, n = 2 gives 4. Too
// few of them, or n = 0, gives cues.size().
size_t NthLetterCue(const std::vector<Cue>& cues, int n) {
  for (size_t i = 0; i < cues.size(); ++i)
    if (IsLetterCue(cues[i].path) && --n == 0) return i;
  return cues.size();
}

size_t FindCue(const std::vector<Cue>& cues, size_t from, const std::string& name) {
  for (size_t i = from; i < cues.size(); ++i)
    if (cues[i].path.ends_with(name)) return i;
  return cues.size();
}

// Each number of the award takes five cues, the first being sndLOSCISLO. With the dice cue at 10
// and groups at 11 and 16, j stops at 21 and the result is 20; with no whole group it is the dice
// cue itself.
size_t DiceAwardEnd(const std::vector<Cue>& cues, size_t dice) {
  size_t j = dice + 1;
  while (j + 4 < cues.size() && cues[j].path.ends_with("\\sndLOSCISLO.WAV")) j += 5;
  return j - 1;
}

size_t ResumedFrom(const std::vector<Cue>& whole, const journal::Record& z) {
  if (z.game.Bingo && z.zastavka == Zastavka::PoTahu) return FindCue(whole, 0, "\\sndkonec.WAV");
  if (z.zastavka != Zastavka::PoKostce) return NthLetterCue(whole, static_cast<int>(z.Draws()) + 1);
  // The search starts at the letter cue of the record's last draw, so dice awards of earlier draws
  // are passed over.
  const size_t dice = FindCue(whole, NthLetterCue(whole, static_cast<int>(z.Draws())), "\\sndKOSTKA.WAV");
  return DiceAwardEnd(whole, dice) + 1;
}

// 0 stands for the end of the game; cues.size() means the game ended before that draw, and callers
// must check for it.
size_t CueAfterDraw(const std::vector<Cue>& cues, int after) {
  return after == 0 ? FindCue(cues, 0, "\\sndkonec.WAV") : NthLetterCue(cues, after + 1);
}

std::string StoppedBefore(const std::vector<Cue>& cues, size_t next, const std::string& tickets, int count,
                          uint64_t seed) {
  const std::string dir = MakeTempDir();
  WriteWholeFile(dir + "/t.bin", tickets);
  ShowRun stopped = Show(dir, count, seed);
  // One millisecond before the cue, so the journal still holds the pause ahead of it. next must be
  // a valid index into cues.
  stopped.timeout_ms = cues[next].ms - 1;
  EXPECT_EQ(RunShow(stopped).status, 3);
  return dir;
}

// Takes from up to but not including to, cut short at the end of the log.
std::vector<std::string> Paths(const std::vector<Cue>& cues, size_t from, size_t to) {
  std::vector<std::string> paths;
  for (size_t i = from; i < to && i < cues.size(); ++i) paths.push_back(cues[i].path);
  return paths;
}

bool UnderStopSign(int x, int y) { return x >= 62 && x <= 138 && y >= 382 && y <= 458; }

std::string PixelsDiffer(const std::string& a_path, const std::string& b_path,
                         const std::function<bool(int, int)>& ignored) {
  PalettedImage a, b;
  std::string why;
  if (!ReadPng(a_path, &a, &why)) return "cannot read " + a_path + ": " + why;
  if (!ReadPng(b_path, &b, &why)) return "cannot read " + b_path + ": " + why;
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  // Pixels are compared as palette indexes, which mean the same colours only if the palettes
  // agree.
  for (size_t i = 0; i < a.palette.size() && i < b.palette.size(); ++i)
    if (a.palette[i].r != b.palette[i].r || a.palette[i].g != b.palette[i].g || a.palette[i].b != b.palette[i].b)
      return "palettes differ";
  int count = 0;
  std::string first;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t i = static_cast<size_t>(y * a.width + x);
      if (ignored(x, y) || a.pixels[i] == b.pixels[i]) continue;
      // Every difference is counted, but only the first eight positions are listed.
      if (++count <= 8) first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return count == 0 ? "" : std::to_string(count) + " pixels differ:" + first;
}

// The names come in directory order, which is unspecified.
std::vector<std::string> FilesStarting(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

}  // namespace tahlos::test
