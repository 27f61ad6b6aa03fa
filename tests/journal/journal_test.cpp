// The journal of the real program: written at the pause after every draw,
// the show the same with it as without, left by every end but the credits'.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "show_run.h"

namespace tahlos::test {
namespace {

constexpr uint64_t kSeed = 424242;

int Count(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

// FindCue answers with the size of the list when the name is not in it.
bool HasCue(const std::vector<Cue>& cues, const std::string& name) {
  return FindCue(cues, 0, name) != cues.size();
}

TEST(Journal, TheShowIsTheSameWithItAsWithout) {
  ShowRun with = Show(NewShowDir(8), 8, kSeed);
  ShowRun without = Show(NewShowDir(8), 8, kSeed);
  // Each folder was made with tickets of its own. With the same file and the same seed in both,
  // the journal is the only difference left between the two runs.
  std::filesystem::copy_file(with.dir + "/t.bin", without.dir + "/t.bin",
                             std::filesystem::copy_options::overwrite_existing);
  // A journal that cannot be written: the show goes on without one.
  without.env = {{"TAHLOS_JOURNAL", without.dir + "/no-such-folder/show"}};

  const RunResult a = RunShow(with);
  const RunResult b = RunShow(without);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.err, "");
  // One line for the whole show: the failure is reported once and not again at every draw.
  EXPECT_EQ(Count(b.err, '\n'), 1) << b.err;
  EXPECT_NE(b.err.find("no-such-folder/show"), std::string::npos) << b.err;
  EXPECT_NE(b.err.find("the show goes on"), std::string::npos) << b.err;

  const std::string cues = ReadWholeFile(with.dir + "/cues.txt");
  EXPECT_TRUE(cues.ends_with("\\sndopravdu.WAV\n"));
  // The cue logs are compared byte for byte, so a draw or a sound that the journal changed, added
  // or dropped would show.
  EXPECT_EQ(cues, ReadWholeFile(without.dir + "/cues.txt"));
  EXPECT_EQ(ReadWholeFile(with.dir + "/shots/exit.png"), ReadWholeFile(without.dir + "/shots/exit.png"));
  EXPECT_FALSE(std::filesystem::exists(JournalPath(with.dir))) << "the credits have run: the journal goes";
  EXPECT_TRUE(FilesStarting(with.dir, ".t.bin.show").empty());
}

TEST(Journal, HoldsTheLastPausedDrawWhenTheShowStops) {
  ShowRun run = Show(NewShowDir(6), 6, kSeed);
  run.resume = "no";  // each stop's journal is the next start's to replace
  // The three stops fall at different points of the game, and each run starts from the beginning
  // in the same folder, over the journal of the one before.
  for (uint32_t timeout : {40000u, 90000u, 150000u}) {
    run.timeout_ms = timeout;
    const RunResult r = RunShow(run);
    ASSERT_EQ(r.status, 3) << r.err;
    const std::optional<journal::Record> z = ReadJournal(JournalPath(run.dir));
    ASSERT_TRUE(z.has_value()) << "timeout " << timeout;
    const std::vector<Cue> cues = ReadCues(run.dir + "/cues.txt");
    const int balls = static_cast<int>(std::count_if(cues.begin(), cues.end(), [](const Cue& c) { return IsLetterCue(c.path); }));
    // The draw whose ball was announced last, or the one before it when the
    // show stopped before that draw's pause.
    EXPECT_TRUE(static_cast<int>(z->Draws()) == balls || static_cast<int>(z->Draws()) == balls - 1)
        << z->Draws() << " journaled, " << balls << " announced";
    // The journal keeps the show's clock at the pause, which cannot lie after the moment the
    // timeout ended the run.
    EXPECT_LE(z->clock_ms, timeout);
    EXPECT_EQ(z->game.PocetLosu, 6);
    int drum = 0;
    for (int L = 1; L <= 5; ++L) drum += z->game.MaxRand[L];
    // What is left in the five columns and what has been drawn always make 100: after 30 draws the
    // columns must hold 70 between them.
    EXPECT_EQ(drum + static_cast<int>(z->Draws()), 100);
    // Every drawn number is marked on every ticket that holds it, and nothing else.
    for (int t = 1; t <= 6; ++t)
      for (int c = 1; c <= 5; ++c)
        for (int row = 1; row <= 5; ++row) {
          // A marked cell holds its number plus 110, so 147 is a marked 37 and 37 is the same
          // number unmarked. Numbers go up to 100, so the two ranges cannot meet.
          const int cell = z->game.Losy[t][c][row];
          const int number = cell > 110 ? cell - 110 : cell;
          // The drawn balls start at index 1. After three draws the search covers indexes 1 to 3,
          // and its end pointer stands at 4.
          const auto balls_drawn = z->game.BoardBalls.begin() + 1;
          const bool drawn = std::find(balls_drawn, balls_drawn + z->Draws(), number) != balls_drawn + z->Draws();
          // The comparison works both ways: a drawn number without its mark fails, and so does a
          // mark on a number that was not drawn.
          EXPECT_EQ(cell > 110, drawn) << "ticket " << t << " cell " << c << "," << row;
        }
  }
}

TEST(Journal, IsLeftByTheQuitDialogAndGoesAfterTheCredits) {
  ShowRun run = Show(NewShowDir(8), 8, kSeed);
  // The timeout stops the show in the middle of its game, which leaves the journal that the rest
  // of the test uses.
  run.timeout_ms = 60000;
  ASSERT_EQ(RunShow(run).status, 3);
  const std::string journal = ReadWholeFile(JournalPath(run.dir));
  ASSERT_TRUE(ReadJournal(JournalPath(run.dir)).has_value());

  // Taken up again, and quit in its first pause.
  run.timeout_ms.reset();
  // Without a timeout, the status 0 below can come only from the show's own end, here through the
  // quit dialog.
  run.resume = "yes";
  run.auto_operator = false;
  // The script presses ctrl+q to open the dialog and then a to confirm it. The automatic operator
  // is off, so nothing else moves the show on.
  WriteWholeFile(run.dir + "/quit.txt", "at 100 key ctrl+q\nat 100 key a\n");
  run.env = {{"TAHLOS_INPUT", run.dir + "/quit.txt"}};
  const RunResult quit = RunShow(run);
  ASSERT_EQ(quit.status, 0) << quit.err;
  EXPECT_FALSE(HasCue(ReadCues(run.dir + "/cues.txt"), "\\sndkonec.WAV")) << "quit before the credits";
  // The bytes are the same because the quit comes before the next draw, whose pause would have
  // written a newer journal.
  EXPECT_EQ(ReadWholeFile(JournalPath(run.dir)), journal) << "a quit by mistake can be taken back";

  // The operator is back and the script is gone; otherwise this run would quit at the same place
  // and never reach the credits.
  run.auto_operator = true;
  run.env = {};
  const RunResult end = RunShow(run);
  ASSERT_EQ(end.status, 0) << end.err;
  EXPECT_TRUE(ReadWholeFile(run.dir + "/cues.txt").ends_with("\\sndopravdu.WAV\n"));
  EXPECT_FALSE(std::filesystem::exists(JournalPath(run.dir)));
}

TEST(Journal, ToolsLeaveItAndInitRemovesIt) {
  ShowRun run = Show(NewShowDir(5), 5, kSeed);
  run.timeout_ms = 60000;
  ASSERT_EQ(RunShow(run).status, 3);
  const std::string journal = ReadWholeFile(JournalPath(run.dir));
  // The comparisons below prove something only if there are journal bytes to lose.
  ASSERT_FALSE(journal.empty());
  // The tools run as before and leave the journal alone.
  run.timeout_ms = 0;
  run.resume = "yes";
  // The printer's output goes to a file in the folder, so the print tool can run without a
  // printer.
  run.env = {{"TAHLOS_LPT1", run.dir + "/printer.txt"}};
  for (const char* tool : {"check", "print"}) {
    run.words = {tool};
    const RunResult r = RunShow(run);
    // The tools run with a timeout of 0, so the status is the timeout's here too, after the tool
    // has done its work.
    EXPECT_EQ(r.status, 3) << tool << ": " << r.err;
    EXPECT_EQ(ReadWholeFile(JournalPath(run.dir)), journal) << tool;
  }

  run.words = {"init"};
  const RunResult init = RunShow(run);
  EXPECT_EQ(init.status, 3) << init.err;
  EXPECT_FALSE(std::filesystem::exists(JournalPath(run.dir))) << "new tickets: the old show cannot go on";
  EXPECT_EQ(init.err.find("Journal"), std::string::npos) << init.err;
}

TEST(Journal, StaleTemporariesOfAKilledWriteAreRemovedAtStart) {
  ShowRun run = Show(NewShowDir(3), 3, kSeed);
  // The ending has six characters, as mkstemp gives to its names. The next one has eight, so it
  // fits the prefix but not the form and has to stay.
  WriteWholeFile(run.dir + "/.t.bin.show.Ab12Cd", "half");
  WriteWholeFile(run.dir + "/.t.bin.show.notours1", "someone else's");
  run.timeout_ms = 0;
  // The result is not looked at, since the clean-up belongs to the start and only the folder's
  // contents matter here.
  RunShow(run);
  EXPECT_FALSE(std::filesystem::exists(run.dir + "/.t.bin.show.Ab12Cd"));
  EXPECT_TRUE(std::filesystem::exists(run.dir + "/.t.bin.show.notours1"));
}

}  // namespace
}  // namespace tahlos::test

namespace tahlos::test {
namespace {

// An empty list gives false, so a run that named no cue at all does not pass for a new show.
bool StartedNew(const std::vector<Cue>& cues) { return !cues.empty() && !IsLetterCue(cues.front().path); }

TEST(Resume, TheQuestionAndItsAnswers) {
  struct Case {
    const char* what;
    std::optional<std::string> setting;  // TAHLOS_RESUME
    std::string input;
    bool asked;
    bool goes_on;
    bool kept = false;  // left as it is for a later start
    const char* lang = "cs";  // TAHLOS_LANG: the question's words
  };
  // Three outcomes are told apart: going on, a new show after n, and a new show for want of an
  // answer, which alone keeps the old journal. In the Ctrl+D case the n after it must not be read
  // as an answer. The letter n also ends the hex escape, where an a would have become part of it.
  const Case cases[] = {
      {"a", std::nullopt, "a", true, true},
      {"A", std::nullopt, "A", true, true},
      {"n", std::nullopt, "n", true, false},
      {"Enter, then n", std::nullopt, "\nn", true, false},
      {"x, then a", std::nullopt, "xa", true, true},
      {"Enter, then end of input", std::nullopt, "\n", true, false, true},
      {"end of input", std::nullopt, "", true, false, true},
      {"Ctrl+D", std::nullopt, "\x04n", true, false, true},
      {"yes", "yes", "n", false, true},
      {"no", "no", "a", false, false},
      {"in English: x, then a", std::nullopt, "xa", true, true, false, "en"},
      {"in English: n", std::nullopt, "n", true, false, false, "en"},
  };
  struct Words {
    const char *question, *stopped, *warning, *again;
  };
  const Words czech = {"Pokracovat v ni?", "Prerusena hra po ", "Pozor! Nova hra prerusenou hru smaze",
                       "Stisknete 'a' (pokracovat) nebo 'n' (nova hra)"};
  const Words english = {"Go on with it?", "Show interrupted after draw ", "Careful! A new show deletes the interrupted one",
                         "Press 'a' (go on) or 'n' (new show)"};
  const ShowRun interrupted = Interrupted(5, kSeed);
  const std::string journal = ReadWholeFile(JournalPath(interrupted.dir));
  // The same start without any journal: a declined one changes nothing.
  ShowRun fresh = interrupted;
  fresh.dir = MakeTempDir();
  std::filesystem::copy_file(interrupted.dir + "/t.bin", fresh.dir + "/t.bin");
  // This has to be the same time as in the cases below, because the cue logs of the two runs are
  // compared whole.
  fresh.timeout_ms = 5000;
  ASSERT_EQ(RunShow(fresh).status, 3);
  const std::string fresh_cues = ReadWholeFile(fresh.dir + "/cues.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowRun run = interrupted;
    // All the cases share one folder, and an earlier one may have removed or rewritten the
    // journal, so it is put back each time.
    WriteWholeFile(JournalPath(run.dir), journal);
    run.resume = c.setting;
    run.input = c.input;
    run.timeout_ms = 5000;  // the first draws, or the titles of a new show
    run.env.emplace_back("TAHLOS_LANG", c.lang);
    // The language is turned into a string first, as comparing two char pointers would compare
    // addresses and not words.
    const Words& w = std::string(c.lang) == "en" ? english : czech;
    const RunResult r = RunShow(run);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out.find(w.question) != std::string::npos, c.asked) << r.out;
    if (c.asked) {
      EXPECT_NE(r.out.find(w.stopped), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(w.warning), std::string::npos) << r.out;
      // A key that is neither answer asks again.
      const bool other_key = c.input.find_first_not_of("aAnN\x04") != std::string::npos;
      // For "xa" the x counts as another key, and for "\nn" the Enter does, so the hint must
      // appear. For an empty input or one that begins with Ctrl+D nothing else is found, and the
      // hint must be absent.
      EXPECT_EQ(r.out.find(w.again) != std::string::npos, other_key) << r.out;
    }
    const std::vector<Cue> cues = ReadCues(run.dir + "/cues.txt");
    EXPECT_EQ(StartedNew(cues), !c.goes_on) << (cues.empty() ? "no cue" : cues.front().path);
    if (!c.goes_on) {
      // A declined or unanswered journal must leave no trace in the new show: same tickets, same
      // seed, same cues.
      EXPECT_EQ(ReadWholeFile(run.dir + "/cues.txt"), fresh_cues);
    }
    // Going on keeps the journal until the next draw rewrites it; a new show
    // removes the old one at once (its first draw is far off in the titles).
    EXPECT_EQ(std::filesystem::exists(JournalPath(run.dir)), c.goes_on || c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadWholeFile(JournalPath(run.dir)), journal);
      EXPECT_NE(r.err.find("got no answer"), std::string::npos) << r.err;
    }
  }
}

// The journal's record changed and written again whole, under a valid checksum.
void Respoil(std::string& bytes, void (*change)(GameState& g)) {
  // A plain change to the bytes would be caught by the checksum. Decoding, changing and encoding
  // again gets past it, so only the check of the contents can refuse the result.
  journal::Defect defect;
  std::string why;
  std::optional<journal::Record> r = journal::Decode(bytes, defect, why);
  ASSERT_TRUE(r.has_value()) << why;
  change(r->game);
  bytes = journal::Encode(*r);
}
// Two numbers of ticket 1 trade places in its B column, marks and all.
void SwapTwoNumbers(GameState& g) { std::swap(g.Losy[1][1][1], g.Losy[1][1][2]); }
// The numbers and marks stay right, so the pace is the only thing in this record that can give it
// away.
void OddPace(GameState& g) { g.DelayTime = 1001; }

TEST(Resume, AJournalNotOfThisShowIsNamedAndLeftAlone) {
  struct Case {
    const char* what;
    void (*spoil)(std::string& journal, std::string& tickets);
    int tickets;      // the count this run asks for
    const char* why;  // in the line
  };
  // Each case breaks one thing, and the message must name that thing. The older format is set
  // without a new checksum, so the format has to be judged before the checksum, or the line would
  // say corrupt.
  const Case cases[] = {
      {"torn", [](std::string& j, std::string&) { j.resize(j.size() - 7); }, 5, "torn"},
      {"cut to its header", [](std::string& j, std::string&) { j.resize(20); }, 5, "torn"},
      {"appended to", [](std::string& j, std::string&) { j += j; }, 5, "too long ("},
      {"a byte changed", [](std::string& j, std::string&) { j[j.size() / 2] ^= 0x20; }, 5, "corrupt"},
      {"an older format", [](std::string& j, std::string&) { j[8] = 1; }, 5, "format 1"},
      {"not a journal", [](std::string& j, std::string&) { j = "ticket notes\n"; }, 5, "not a journal"},
      {"other tickets",
       [](std::string&, std::string& t) { std::swap_ranges(t.begin(), t.begin() + 25, t.begin() + 25); }, 5,
       "other tickets"},
      {"another count", [](std::string&, std::string&) {}, 4, "5 tickets, not 4"},
      {"tickets inside that are not the file's", [](std::string& j, std::string&) { Respoil(j, SwapTwoNumbers); }, 5,
       "corrupt (its contents do not fit together)"},
      {"a pace the keys cannot set", [](std::string& j, std::string&) { Respoil(j, OddPace); }, 5,
       "corrupt (its contents do not fit together)"},
  };
  const ShowRun interrupted = Interrupted(5, kSeed);
  const std::string journal = ReadWholeFile(JournalPath(interrupted.dir));
  const std::string tickets = ReadWholeFile(interrupted.dir + "/t.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowRun run = interrupted;
    run.tickets = c.tickets;
    // The case spoils copies, so the next one starts again from the good journal and the good
    // tickets.
    std::string j = journal, t = tickets;
    c.spoil(j, t);
    WriteWholeFile(JournalPath(run.dir), j);
    WriteWholeFile(run.dir + "/t.bin", t);
    // Even with a yes given beforehand, a journal that does not fit must not be resumed from.
    run.resume = "yes";
    const RunResult r = RunShow(run);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.err, '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("t.bin.show"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    // A journal of other tickets or of another count is whole and may still be wanted, so the
    // advice to remove or rename it belongs only to the damaged ones. Both exceptions are
    // recognised by their expected text, so changing that text in the table means changing it
    // here.
    const bool damaged = std::string_view(c.why) != "other tickets" && !std::string_view(c.why).ends_with("not 4");
    EXPECT_EQ(r.err.find("remove or rename it to start a new journal") != std::string::npos, damaged) << r.err;
    EXPECT_TRUE(StartedNew(ReadCues(run.dir + "/cues.txt"))) << "never resumed from";
    // The new show has by now run to its end, through all its draws and the credits, and the file
    // must still hold the bytes it was given.
    EXPECT_EQ(ReadWholeFile(JournalPath(run.dir)), j) << "never deleted or overwritten";
  }
}

}  // namespace
}  // namespace tahlos::test
