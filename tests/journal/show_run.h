// Runs of the real program for the journal's tests: a headless show in a
// folder of its own, its cue log, its journal and its screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal/record.h"
#include "support/subprocess.h"

namespace tahlos::test {

struct Cue {
  uint32_t ms;
  std::string path;
};

struct ShowRun {
  std::string dir;        // the show's folder: t.bin, its journal, cues.txt, shots/
  int tickets = 5;
  uint64_t seed = 1;
  bool auto_operator = true;
  std::optional<uint32_t> timeout_ms;
  std::optional<std::string> resume;  // TAHLOS_RESUME
  std::string input;                  // standard input (the resume question's answer)
  std::vector<std::string> words;     // after the tickets file, e.g. {"init"}
  std::vector<std::pair<std::string, std::optional<std::string>>> env;  // more settings
  std::vector<std::pair<int, unsigned long>> limits;                    // RunOptions::limits
  std::optional<unsigned> user;                                         // RunOptions::user
};

// A folder with a fresh tickets file of n tickets made by `init`.
std::string NewShowDir(int tickets);

RunResult RunShow(const ShowRun& run);
// Starts the show and returns its process id at once (no standard input).
int StartShow(const ShowRun& run);

// A run of the show in dir.
ShowRun Show(const std::string& dir, int tickets, uint64_t seed);

// A fresh folder with a journal left by a show stopped after a few draws,
// and the run that takes it up (no timeout).
ShowRun Interrupted(int tickets, uint64_t seed);

std::vector<Cue> ReadCues(const std::string& path);
std::string JournalPath(const std::string& dir);
std::optional<journal::Record> ReadJournal(const std::string& path);

// A letter cue: the first cue of a drawn ball.
bool IsLetterCue(const std::string& path);
// The cue that opens a bonus round.
bool IsBonusCue(const std::string& path);
// The index of the n-th letter cue (n from 1), or the size when there is none.
size_t NthLetterCue(const std::vector<Cue>& cues, int n);
// The index of the first cue at or after from whose path ends with name.
size_t FindCue(const std::vector<Cue>& cues, size_t from, const std::string& name);

// A dice award whose cue is cues[dice]: its cue, then per paid ticket
// "ticket number", the number, "thrown", the face and the applause. The
// index of the award's last cue (the stop follows it).
size_t DiceAwardEnd(const std::vector<Cue>& cues, size_t dice);

// The cues a show taken up from journal z names first, as the whole show
// named them: from the stop z holds on, up to the next bonus round (which
// seeds the generator from the clock) or to the end after the last draw.
size_t ResumedFrom(const std::vector<Cue>& whole, const journal::Record& z);

// The cue at which a show is stopped to journal the pause after draw `after`:
// the next ball's letter (the credits' first cue for 0, the last draw); the
// size when the game ended sooner.
size_t CueAfterDraw(const std::vector<Cue>& cues, int after);

// The show of these tickets stopped just before cues[next]: its folder, with
// the journal of the pause before it. Status 3 (the timeout) is checked.
std::string StoppedBefore(const std::vector<Cue>& cues, size_t next, const std::string& tickets, int count,
                          uint64_t seed);

// Paths only, from..to.
std::vector<std::string> Paths(const std::vector<Cue>& cues, size_t from, size_t to);

// The STOP sign and what it clears when it goes.
bool UnderStopSign(int x, int y);

// Pixels of two screenshots that differ where ignored(x, y) is false, as a
// count and "(x, y)" of the first few; "" when none.
std::string PixelsDiffer(const std::string& a_path, const std::string& b_path,
                         const std::function<bool(int, int)>& ignored);

// Files in dir whose names start with prefix.
std::vector<std::string> FilesStarting(const std::string& dir, const std::string& prefix);

}  // namespace tahlos::test
