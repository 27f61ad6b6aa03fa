/*
 * Tests the ticket generator against the global state it works on: PocetLosu gives the number of
 * tickets, Losy receives them and Soubor names the file. Small deals are compared with a replay by
 * hand that restarts the random sequence from the same seed, so the replay must draw in exactly
 * the generator's order. Larger deals are judged by rules instead: column ranges, rising order and
 * even use of the numbers. The file tests run VytvorLosy inside a headless show, whose clock
 * supplies the seed, and check what is left on disk after success and after failure.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "base/globals.h"
#include "entry/losy.h"
#include "entry/vytvor_losy.h"
#include "platform/runtime/halt.h"
#include "platform/host/random.h"
#include "support/headless.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::ReadWholeFile;

// How many of the tickets in play hold each number.
std::array<int, 101> Occurrences() {
  // The numbers 1 to 100 are used directly as indexes, so slot 0 is spare and checks over the
  // numbers start at 1. A cell outside 0 to 100 would index past the array.
  std::array<int, 101> count{};
  for (int t = 1; t <= PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) ++count[Losy[t][c][r]];
  return count;
}

// Column c may hold only (c - 1) * 20 + 1 to c * 20, for example 41 to 60 in column 3. Strictly
// rising rows also rule out a repeated number. A failed ASSERT leaves only this helper; the
// calling test goes on.
void ExpectValidTickets(const std::string& what) {
  for (int t = 1; t <= PocetLosu; ++t) {
    for (int c = 1; c <= 5; ++c) {
      for (int r = 1; r <= 5; ++r) {
        const int v = Losy[t][c][r];
        ASSERT_GE(v, (c - 1) * 20 + 1) << what << " ticket " << t;
        ASSERT_LE(v, c * 20) << what << " ticket " << t;
        if (r > 1) {
          ASSERT_LT(Losy[t][c][r - 1], v) << what << " ticket " << t << " column " << c;
        }
      }
    }
  }
}

// A deal as the generator makes it with every retry: the same sequence goes on.
bool DealWithRetries(uint64_t seed) {
  // Seeded once, before the loop: seeding again for each try would repeat the same failed deal
  // until the tries run out.
  RandSeed(seed);
  for (int i = 0; i < MaxPokusu; ++i)
    if (RozdejLosy()) return true;
  return false;
}

// The expected file image has one byte per number, by ticket, then column, then row. A ticket
// takes 25 bytes, so ticket 2 starts at offset 25.
std::string FileOfLosy() {
  std::string bytes;
  for (int t = 1; t <= PocetLosu; ++t)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r) bytes += static_cast<char>(Losy[t][c][r]);
  return bytes;
}

TEST(Generator, OneTicketHoldsTheFirstFiveCardsOfEachDeck) {
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    ResetGlobals();
    PocetLosu = 1;
    RandSeed(seed);
    ASSERT_TRUE(RozdejLosy());
    // The same cards dealt by hand: row by row, letters B..O, one deck a letter.
    RandSeed(seed);
    // Index 0 stays empty so that letters count from 1, as the columns of Losy do.
    std::array<std::vector<int>, 6> deck;
    for (int L = 1; L <= 5; ++L)
      for (int s = 1; s <= 20; ++s) deck[L].push_back((L - 1) * 20 + s);
    std::array<std::vector<int>, 6> column;
    for (int row = 1; row <= 5; ++row) {
      for (int L = 1; L <= 5; ++L) {
        // The range is the number of cards left, 20 in the first row and 16 in the fifth. A draw
        // with another range or in another order would put the replay out of step with the
        // generator.
        const int pick = Random(static_cast<int>(deck[L].size()));
        column[L].push_back(deck[L][static_cast<size_t>(pick)]);
        deck[L].erase(deck[L].begin() + pick);
      }
    }
    for (int L = 1; L <= 5; ++L) {
      // Losy holds each column in rising order, not in the order dealt, so the replay is sorted
      // before comparing.
      std::sort(column[L].begin(), column[L].end());
      for (int r = 1; r <= 5; ++r) EXPECT_EQ(Losy[1][L][r], column[L][static_cast<size_t>(r - 1)]) << "seed " << seed;
    }
  }
}

// Up to four tickets no deck is refilled, so no card can repeat on a ticket
// and every pick is the first draw: row by row, tickets in order, letters
// B..O, the decks carried over from ticket to ticket and row to row.
TEST(Generator, UpToFourTicketsAreDealtRowByRowFromSharedDecks) {
  for (int16_t count = 2; count <= 4; ++count) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
      ResetGlobals();
      PocetLosu = count;
      RandSeed(seed);
      ASSERT_TRUE(RozdejLosy());
      RandSeed(seed);
      std::array<std::vector<int>, 6> deck;
      for (int L = 1; L <= 5; ++L)
        for (int s = 1; s <= 20; ++s) deck[L].push_back((L - 1) * 20 + s);
      // Five slots let tickets 1 to 4 be indexed directly; slot 0 is unused.
      std::array<std::array<std::vector<int>, 6>, 5> column;  // [ticket][letter]
      for (int row = 1; row <= 5; ++row)
        for (int t = 1; t <= count; ++t)
          for (int L = 1; L <= 5; ++L) {
            // Four tickets of five rows use up all 20 cards of a letter, so the last pick there is
            // Random(1).
            const int pick = Random(static_cast<int>(deck[L].size()));
            column[t][L].push_back(deck[L][static_cast<size_t>(pick)]);
            deck[L].erase(deck[L].begin() + pick);
          }
      for (int t = 1; t <= count; ++t)
        for (int L = 1; L <= 5; ++L) {
          std::sort(column[t][L].begin(), column[t][L].end());
          for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(Losy[t][L][r], column[t][L][static_cast<size_t>(r - 1)])
                << count << " tickets, seed " << seed << ", ticket " << t;
        }
    }
  }
}

TEST(Generator, EveryCountGivesValidTicketsUsingEachNumberEvenly) {
  for (int16_t count = 1; count <= PocetLosuMax; ++count) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      ResetGlobals();
      PocetLosu = count;
      ASSERT_TRUE(DealWithRetries(seed)) << count << " tickets, seed " << seed;
      const std::string what = std::to_string(count) + " tickets, seed " + std::to_string(seed);
      ExpectValidTickets(what);
      // Five cards of each letter go to every ticket. Seven tickets need 35 from a deck of 20, and
      // 35 / 20 = 1, so each number must appear once or twice.
      const int steps = 5 * count;  // each number is dealt d div 20 or d div 20 + 1 times
      const std::array<int, 101> occurrences = Occurrences();
      for (int n = 1; n <= 100; ++n) {
        EXPECT_GE(occurrences[static_cast<size_t>(n)], steps / 20) << what << ", number " << n;
        EXPECT_LE(occurrences[static_cast<size_t>(n)], steps / 20 + 1) << what << ", number " << n;
      }
      // Four tickets take 20 cards per letter, exactly one deck, so all 100 numbers appear once.
      // The general bounds alone would let a number appear twice.
      if (count == 4) {
        EXPECT_EQ(std::count(occurrences.begin() + 1, occurrences.end(), 1), 100) << what;
      }
      // Twenty tickets take 100 cards per letter, five full decks, so each number appears exactly
      // five times.
      if (count == 20) {
        EXPECT_EQ(std::count(occurrences.begin() + 1, occurrences.end(), 5), 100) << what;
      }
    }
  }
}

TEST(Generator, UpToSevenTicketsNeverFailAndTwentyOftenDo) {
  for (int16_t count = 1; count <= 7; ++count) {
    PocetLosu = count;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      // Every seed here gets a single deal without retries, so one failure among the 300 fails the
      // test.
      RandSeed(seed);
      ASSERT_TRUE(RozdejLosy()) << count << " tickets, seed " << seed;
    }
  }
  PocetLosu = 20;
  int failed = 0;
  // One seed serves all 100 attempts, which therefore deal from successive parts of the sequence
  // and can end differently.
  RandSeed(7);
  for (int attempt = 0; attempt < 100; ++attempt) failed += RozdejLosy() ? 0 : 1;
  EXPECT_GT(failed, 50) << "a single deal of 20 tickets fails most of the time";
  // At least one attempt must succeed, or retrying would be pointless.
  EXPECT_LT(failed, 100);
}

// Points the global Soubor into a fresh temporary folder before each test, so no test sees
// another's tickets file.
class GeneratorFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    Soubor = dir_ + "/tickets.bin";
  }
  // Runs fn and returns its exit status with its output. A Halt gives its own status, a normal
  // return gives 0. Standard output comes first in the text and standard error after it, whatever
  // order they were written in.
  std::pair<int, std::string> Stops(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = 0;
    try {
      fn();
    } catch (const Halt& h) {
      status = h.status;
    }
    std::string out = testing::internal::GetCapturedStdout();
    return {status, out + testing::internal::GetCapturedStderr()};
  }
  std::string dir_;
};

TEST_F(GeneratorFile, WritesTheDealOfTheClocksSeedWithRetries) {
  HeadlessShow show(ShowOptions{.seed = 4242, .graphics = false});
  PocetLosu = 20;
  ASSERT_TRUE(DealWithRetries(show.host().TimeOfDayMs()));
  const std::string expected = FileOfLosy();
  // Clears the deal made for the expectation, so that the later comparison of Losy sees only what
  // VytvorLosy put there.
  ResetGlobals();
  PocetLosu = 20;
  VytvorLosy();
  EXPECT_EQ(ReadWholeFile(Soubor), expected);
  EXPECT_EQ(FileOfLosy(), expected) << "Losy holds what was written";
  EXPECT_EQ(expected.size(), 500u);
}

TEST_F(GeneratorFile, AFailedDealLeavesTheOldFileAndSaysSo) {
  const std::string old = "the tickets of yesterday";
  test::WriteWholeFile(Soubor, old);
  // A clock whose first deal of 20 tickets fails.
  for (uint64_t seed = 1;; ++seed) {
    HeadlessShow show(ShowOptions{.seed = seed, .graphics = false});
    PocetLosu = 20;
    RandSeed(show.host().TimeOfDayMs());
    // A seed whose first deal succeeds is no use here, so the next one is tried. More than half of
    // such deals fail, so the search is short.
    if (RozdejLosy()) continue;
    auto [status, out] = Stops([] { VytvorLosy(1); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Vyskytla se necekana chyba. ! SPUSTE PROGRAM ZNOVU !\n");
    break;
  }
  EXPECT_EQ(ReadWholeFile(Soubor), old);
}

TEST_F(GeneratorFile, AFullDiskLeavesTheOldFileByteForByte) {
  std::string old;
  // The old file is as long as a new one, 500 bytes, and runs through 1 to 100, so even a partly
  // overwritten file would show.
  for (int i = 0; i < 500; ++i) old += static_cast<char>(i % 100 + 1);
  test::WriteWholeFile(Soubor, old);
  HeadlessShow show(ShowOptions{.graphics = false});
  PocetLosu = 20;
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process when a file outgrows the limit. Ignored, it lets the
  // write fail with an error the program can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 200 bytes is less than the 500 needed, so the write breaks off partway. Only the soft limit is
  // lowered, which allows it to be raised again afterwards.
  small.rlim_cur = 200;
  auto [status, out] = Stops([&] {
    setrlimit(RLIMIT_FSIZE, &small);
    VytvorLosy();
  });
  // The limit covers the whole test process, so it is put back before anything else has to write a
  // file.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(status, 101);
  EXPECT_NE(out.find("Runtime error 101"), std::string::npos) << out;
  EXPECT_EQ(ReadWholeFile(Soubor), old);
}

TEST_F(GeneratorFile, AFileThatCannotBeCreatedIsNamedWithTheReason) {
  HeadlessShow show(ShowOptions{.graphics = false});
  PocetLosu = 4;
  // The folder "missing" does not exist, so the failure comes at creation, with status 1, and not
  // at writing, with 101.
  Soubor = dir_ + "/missing/tickets.bin";
  auto [status, out] = Stops([] { VytvorLosy(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Cannot create the tickets file \"" + Soubor + "\": No such file or directory\n");
}

// /dev/full can be opened but refuses every write for lack of space, so the error arises while
// writing. The search with rfind at position 0 matches only at the start of the text.
TEST(GeneratorProgram, ADeviceIsWrittenInPlaceAndAFullOneIsRuntimeError101) {
  test::RunOptions o;
  o.args = {"4", "/dev/full", "init"};
  o.env = {{"TAHLOS_VIDEO", "headless"}};
  const test::RunResult r = test::RunProgram(test::TahlosBinary(), o);
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err.rfind("Runtime error 101", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tahlos
