// The journal's file keeps the whole declared state of the show: every field
// of the table reaches the bytes and comes back from them.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "base/globals.h"
#include "journal/record.h"
#include "platform/host/random.h"

namespace tahlos::journal {
namespace {

// One ticket in play after n draws (1..5: B1..Bn, all on its column B): a
// record the reader accepts.
Record DrawsIn(int n) {
  Record r;
  GameState& g = r.game;
  g.PocetLosu = 1;
  for (int c = 1; c <= 5; ++c)
    for (int row = 1; row <= 5; ++row) g.Losy[1][c][row] = static_cast<uint8_t>((c - 1) * MaxCislo + row);
  for (int L = 1; L <= 5; ++L) {
    g.MaxRand[L] = MaxCislo;
    for (int i = 1; i <= MaxCislo; ++i) g.Pole[L][i] = static_cast<uint8_t>((L - 1) * MaxCislo + i);
  }
  // Balls 1..n (B1..Bn) are out of the drum and on the board.
  for (int i = 1; i <= MaxCislo - n; ++i) g.Pole[1][i] = static_cast<uint8_t>(i + n);
  for (int i = MaxCislo - n + 1; i <= MaxCislo; ++i) g.Pole[1][i] = 0;
  g.MaxRand[1] = static_cast<uint8_t>(MaxCislo - n);
  for (int i = 1; i <= n; ++i) {
    g.Losy[1][1][i] = static_cast<uint8_t>(i + Pricti);
    g.BoardBalls[i] = static_cast<uint8_t>(i);
  }
  g.KS = 1;
  g.RandomKS[1] = 1;
  g.WaitingShown = {0};
  r.generator = GeneratorText(GeneratorCopy());
  return r;
}

Record OneDrawIn() { return DrawsIn(1); }

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// Some other value of the field, as far along as its type lets it be.
template <typename T>
void Change(T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    v = !v;
  } else if constexpr (std::is_integral_v<T>) {
    v = static_cast<T>(v ^ 1);
  } else if constexpr (std::is_enum_v<T>) {
    v = static_cast<T>(static_cast<std::underlying_type_t<T>>(v) ^ 1);
  } else if constexpr (IsVector<T>::value) {
    v.emplace_back();
  } else if constexpr (requires { v.flip(); }) {
    v.flip(v.size() - 1);
  } else {
    Change(v.back());
  }
}

TEST(Record, EveryFieldOfTheShowsStateIsWrittenAndReadBack) {
  const Record whole = OneDrawIn();
  const std::string bytes = Encode(whole);
  Defect defect = Defect::Damaged;
  std::string why;
  const std::optional<Record> back = Decode(bytes, defect, why);
  ASSERT_TRUE(back.has_value()) << why;
  EXPECT_EQ(*back, whole);

  int fields = 0;
  GameState::ForEachField(whole.game, [&](const auto&) { ++fields; });
  for (int k = 0; k < fields; ++k) {
    SCOPED_TRACE("field " + std::to_string(k));
    Record changed = whole;
    int at = 0;
    GameState::ForEachField(changed.game, [&](auto& field) {
      if (at++ == k) Change(field);
    });
    ASSERT_NE(changed, whole);
    const std::string changed_bytes = Encode(changed);
    EXPECT_NE(changed_bytes, bytes) << "the field never reaches the file";
    // A change the reader accepts must come back exactly; others are refused whole.
    const std::optional<Record> read = Decode(changed_bytes, defect, why);
    if (read) {
      EXPECT_EQ(*read, changed);
    } else {
      EXPECT_EQ(why, "corrupt (its contents do not fit together)");
    }
  }
}

// Contents a show could never have had, each under a valid checksum.
TEST(Record, ContentsThatDoNotFitTogetherAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(GameState& g);
  };
  const Case cases[] = {
      {"a number both in the drum and drawn", [](GameState& g) { g.Pole[1][1] = 1; }},
      {"a number drawn twice",
       [](GameState& g) {
         g.BoardBalls[2] = 1;
         g.Pole[1][g.MaxRand[1]--] = 0;
       }},
      {"a drawn number left unmarked", [](GameState& g) { g.Losy[1][1][1] = 1; }},
      {"an undrawn number marked", [](GameState& g) { g.Losy[1][2][1] = static_cast<uint8_t>(21 + Pricti); }},
      {"a figure won in no draw", [](GameState& g) { g.Linie1 = true; }},
      {"a draw named for a figure not won", [](GameState& g) { g.FigureWonInDraw[7] = 1; }},
      {"a figure won in a later draw",
       [](GameState& g) {
         g.Mozaika = true;
         g.FigureWonInDraw[8] = 2;
       }},
      {"a figure not won that paid", [](GameState& g) { g.FigurePaid[3][1] = 300000; }},
      {"a ticket not in play paid", [](GameState& g) {
         g.Linie1 = true;
         g.FigureWonInDraw[1] = 1;
         g.FigurePaid[1][2] = 200000;
       }},
      {"a die's face paid in no draw", [](GameState& g) { g.KostkaHozeno[1].set(3); }},
      {"a face past six", [](GameState& g) { g.KostkaHozeno[1].set(7); }},
      {"a negative starting credit", [](GameState& g) { g.StartingCredit[1] = -5; }},
      {"a pace the keys cannot set", [](GameState& g) { g.DelayTime = 1001; }},
      {"more waiting counts than draws", [](GameState& g) { g.WaitingShown = {0, 0, 0}; }},
      {"more strip cells than winners",
       [](GameState& g) { g.StripsWritten.assign(11, StripWrite{1, 1, 1, 1, false}); }},
  };
  Defect defect = Defect::None;
  std::string why;
  const Record whole = OneDrawIn();
  ASSERT_TRUE(Decode(Encode(whole), defect, why).has_value()) << why;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record spoiled = whole;
    c.spoil(spoiled.game);
    EXPECT_FALSE(Decode(Encode(spoiled), defect, why).has_value());
    EXPECT_EQ(defect, Defect::Damaged);
    EXPECT_EQ(why, "corrupt (its contents do not fit together)");
  }
}

// Money below 0 is a show's own: a bell duel won with more tries than its
// bells are worth takes money away.
TEST(Record, ATicketInDebtComesBack) {
  Record r = OneDrawIn();
  r.game.Score[1] = -25000;
  Defect defect = Defect::None;
  std::string why;
  const std::optional<Record> back = Decode(Encode(r), defect, why);
  ASSERT_TRUE(back.has_value()) << why;
  EXPECT_EQ(back->game.Score[1], -25000);
}

// A stop inside a draw comes back only with the round that ends there.
TEST(Record, AStopInsideADrawNeedsItsRound) {
  struct Case {
    const char* what;
    int draws;
    Zastavka stop;
    int face_paid;  // in the last draw, to ticket 1 (0: none)
    bool kept;
  };
  const Case cases[] = {
      {"the pause after a draw", 1, Zastavka::PoTahu, 0, true},
      {"a die's stop in the draw that paid it", 3, Zastavka::PoKostce, 4, true},
      {"a die's stop in a draw that paid none", 3, Zastavka::PoKostce, 0, false},
      {"a wheel's stop on a fifth draw", 5, Zastavka::PoKole, 0, true},
      {"a wheel's stop on another draw", 4, Zastavka::PoKole, 0, false},
      {"a stop of no kind", 1, static_cast<Zastavka>(3), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r = DrawsIn(c.draws);
    r.zastavka = c.stop;
    if (c.face_paid != 0) {
      r.game.KostkaHozeno[1].set(static_cast<size_t>(c.face_paid));
      r.game.FaceWonInDraw[1][c.face_paid] = static_cast<uint16_t>(c.draws);
    }
    Defect defect = Defect::None;
    std::string why;
    const std::optional<Record> back = Decode(Encode(r), defect, why);
    ASSERT_EQ(back.has_value(), c.kept) << why;
    if (back) {
      EXPECT_EQ(*back, r);
    }
  }
}

TEST(Record, HoldsTicketsComparesTheTicketsWithoutTheirMarks) {
  const Record r = OneDrawIn();
  TLosy tickets = r.game.Losy;
  tickets[1][1][1] = 1;  // as the tickets file has it: unmarked
  EXPECT_TRUE(HoldsTickets(r, tickets));
  std::swap(tickets[1][2][1], tickets[1][2][2]);
  EXPECT_FALSE(HoldsTickets(r, tickets));
}

}  // namespace
}  // namespace tahlos::journal
