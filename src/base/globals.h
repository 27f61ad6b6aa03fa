// The state of the show that lives for the whole run, under its own names,
// declared once in the table below: the variables, their reset, the copy the
// journal keeps and its reading and writing all follow from it. Arrays are
// indexed from 1 as the show counts: index 0 is unused.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace tahlos {

constexpr int PocetLosuMax = 20;
constexpr int MaxCislo = 20;   // numbers per letter
constexpr int Pricti = 110;    // added to a cell when its number is drawn

// One ticket, [column 1..5 = B..O][row 1..5].
using TLos = std::array<std::array<uint8_t, 6>, 6>;
// A set of Byte (ticket numbers, dice faces).
using TMnozina = std::bitset<256>;

constexpr char Pis[] = " BINGO";  // Pis[1..5]

using TLosy = std::array<TLos, PocetLosuMax + 1>;
using PerTicket = std::array<int32_t, PocetLosuMax + 1>;
using TicketNumbers = std::array<uint8_t, PocetLosuMax + 1>;
using Drum = std::array<std::array<uint8_t, MaxCislo + 1>, 6>;
using PerLetter = std::array<uint8_t, 6>;
using FacesPaid = std::array<TMnozina, PocetLosuMax + 1>;
using BallsInOrder = std::array<uint8_t, 5 * MaxCislo + 1>;
using TicketSet = std::bitset<PocetLosuMax + 1>;
using PerFigure = std::array<uint16_t, 9>;               // by prize index 1..8, as Money
using PaidPerFigure = std::array<PerTicket, 9>;
using FaceDraws = std::array<std::array<uint16_t, 7>, PocetLosuMax + 1>;  // [ticket][face 1..6]

// One ticket number written into a winners' strip (or erased from the dice
// strip again), as VyhravaLos and SmazVyhravaKostka were called.
struct StripWrite {
  uint8_t az3 = 0, az2 = 0;  // the strip's box row and column
  uint8_t poradi = 0;        // the cell
  uint8_t ktery = 0;         // the ticket
  bool erased = false;
  bool operator==(const StripWrite&) const = default;
  template <typename Self, typename F>
  static void ForEachField(Self& self, F&& f) {
    f(self.az3), f(self.az2), f(self.poradi), f(self.ktery), f(self.erased);
  }
};
using StripLog = std::vector<StripWrite>;

// Which part of the show runs, set where each part begins and lasting until
// the next one does (a bonus round until the next draw), for those who
// follow the show beside it (the state model).
enum class Faze : uint8_t { Zacatek, Tah, KoloStesti, Zvonkohra, AbsolutniVitez, KonecneTitulky };
using WaitingCounts = std::vector<uint8_t>;

// X(type, name, value at the start of the program)
#define TAHLOS_SHOW_STATE(X)                                                            \
  X(TLosy, Losy, {})                                                                    \
  X(int16_t, PocetLosu, 0)                                                              \
  X(PerTicket, Score, {})                                                               \
  /* The drum: Pole[L][1..MaxRand[L]] are the undrawn numbers of letter L. */          \
  X(Drum, Pole, {})                                                                     \
  X(PerLetter, MaxRand, {})                                                             \
  /* Figures won in this game. */                                                       \
  X(bool, RohyByly, false)                                                              \
  X(bool, Bingo, false)                                                                 \
  X(bool, Linie1, false)                                                                \
  X(bool, Linie2, false)                                                                \
  X(bool, Dia_Kriz, false)                                                              \
  X(bool, Cen_Kriz, false)                                                              \
  X(bool, Sloupec, false)                                                               \
  X(bool, Mozaika, false)                                                               \
  /* A once-per-game figure was paid in this draw. */                                   \
  X(bool, Cekani, false)                                                                \
  /* Dice faces already paid to each ticket. */                                         \
  X(FacesPaid, KostkaHozeno, {})                                                        \
  /* The deck from which the wheel of fortune deals its player. */                      \
  X(int16_t, KS, 0)                                                                     \
  X(TicketNumbers, RandomKS, {})                                                        \
  /* The pace between draws in ms. */                                                   \
  X(uint16_t, DelayTime, 1000)                                                          \
  /* The course of the game as those beside the show tell it: the money each */       \
  /* ticket had when the drum was filled, the draw in which each figure was */         \
  /* won and what it paid each ticket, the draw in which each dice face was paid. */   \
  X(PerTicket, StartingCredit, {})                                                      \
  X(PerFigure, FigureWonInDraw, {})                                                     \
  X(PaidPerFigure, FigurePaid, {})                                                      \
  X(FaceDraws, FaceWonInDraw, {})                                                       \
  /* The part of the show that runs (see Faze). */                                      \
  X(Faze, Probiha, Faze::Zacatek)                                                       \
  /* The figure whose award is announced and paid, as its prize index 1..8 */          \
  /* (Money); 0 before the game's first award. */                                      \
  X(uint8_t, OcenovanaFigura, 0)                                                        \
  /* The wheel of fortune's ticket, and the sector kind its last spin stopped on. */   \
  X(uint8_t, HracKola, 0)                                                               \
  X(uint8_t, VysledekKola, 0)                                                           \
  /* The bell duel's bells, its two contestants (the same ticket twice when */         \
  /* only one plays) and whose turn it is (true: Hrac1's). */                          \
  X(uint8_t, PocetZvonku, 0)                                                            \
  X(uint8_t, Hrac1, 0)                                                                  \
  X(uint8_t, Hrac2, 0)                                                                  \
  X(bool, Hraci, true)                                                                  \
  /* What the screen shows, kept by the routines that draw it, so that it can */        \
  /* be drawn again: the board's balls by draw (0: not drawn yet), the money */         \
  /* board's amounts written, the winners' strips as written, the waiting */            \
  /* counts written into the ring. */                                                   \
  X(BallsInOrder, BoardBalls, {})                                                       \
  X(TicketSet, ScoreShown, {})                                                          \
  X(StripLog, StripsWritten, {})                                                        \
  X(WaitingCounts, WaitingShown, {})

#define TAHLOS_DECLARE(type, name, start) extern type name;
TAHLOS_SHOW_STATE(TAHLOS_DECLARE)
#undef TAHLOS_DECLARE

// A copy of the whole state (what the journal keeps).
struct GameState {
#define TAHLOS_MEMBER(type, name, start) type name = start;
  TAHLOS_SHOW_STATE(TAHLOS_MEMBER)
#undef TAHLOS_MEMBER
  bool operator==(const GameState&) const = default;
  // f(field) for each field, in the table's order (const or not, as self is).
  template <typename Self, typename F>
  static void ForEachField(Self& self, F&& f) {
#define TAHLOS_VISIT(type, name, start) f(self.name);
    TAHLOS_SHOW_STATE(TAHLOS_VISIT)
#undef TAHLOS_VISIT
  }
};

// The number the drawn ball out of the drum shows on the screen, from the
// moment it is painted at the drum's foot until it is cleared away (0:
// none). Outside the journal's copy: a show taken up draws its ball again.
// For those who follow the show beside it (the state model).
extern uint8_t BallOutOfDrum;

GameState CurrentGame();
void RestoreGame(const GameState& state);

// Everything back to its start-of-program value.
void ResetGlobals();

// The number of draws the board has been given (BoardBalls, or a copy's).
uint16_t DrawsOn(const BallsInOrder& balls);

// Money never wraps: additions and products saturate at the 32-bit limits.
int32_t SatAdd(int32_t a, int64_t b);
int32_t SatMul(int32_t a, int64_t b);

}  // namespace tahlos
