// The show's state as the operator sees it: one read-only picture, made by
// the state model (state_model.h) from the game's variables and from what the
// host sees of the show (which wait runs, which round, who is on turn). The
// state stream (TAHLOS_STATE) and the operator's window both read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tahlos {

// What the show is doing, and so what it waits for.
// Nothing is said in text mode (the ticket tools): the state begins with the
// show's screen.
enum class Mode : uint8_t {
  Titles,    // opening titles (their last wait: a left click pauses, a right click cuts it)
  Draw,      // a ball is drawn, announced, figures paid: no input is read
  Paused,    // under the STOP sign: a button goes on, keys act; a ticket may be shown
  Running,   // waiting for the next step: a left click pauses, a right click goes on
  Quit,      // the quit dialog: 'a' ends the program, any other key goes back
  Wheel,     // the wheel of fortune spins: any key stops it
  Duel,      // the bell duel: a click on a bell for the ticket on turn
  Absolute,  // the absolute winner is proclaimed
  Credits,   // closing credits
};

std::string_view ModeName(Mode mode);

// One ticket paid for a figure.
struct Paid {
  uint8_t ticket = 0;
  int32_t prize = 0;
  bool operator==(const Paid&) const = default;
};

// A once-per-game figure, in the order of the show's prize table.
struct FigureState {
  bool won = false;
  uint16_t draw = 0;  // the draw in which it was won
  std::vector<Paid> paid;
  bool operator==(const FigureState&) const = default;
};
constexpr int kFigures = 8;

// A dice face paid to a ticket.
struct DiceFace {
  uint8_t face = 0;
  uint16_t draw = 0;
  bool operator==(const DiceFace&) const = default;
};

struct TicketState {
  int32_t money = 0;
  int32_t credit = 0;  // the starting credit it had before the first draw
  std::vector<DiceFace> dice;
  bool operator==(const TicketState&) const = default;
};

struct WheelState {
  uint8_t ticket = 0;                // 0 until announced
  enum class Spin : uint8_t { Starting, Spinning, Slowing, Stopped } spin = Spin::Starting;
  int multiplier = 1;                // 1 plus the BONUS results of this round
  std::vector<std::string> results;  // the labels of the stops so far
  bool done = false;                 // the last result is paid
  int32_t change = 0;                // money gained (or lost) by the round
  bool operator==(const WheelState&) const = default;
};

struct DuelState {
  uint8_t bells = 0;
  uint8_t first = 0, second = 0;  // the contestants; equal with one ticket in play
  uint8_t on_turn = 0;
  uint8_t framed = 1;             // the bell the cursor is on
  std::vector<uint8_t> opened;    // bells opened, in order
  int wrong = 0;
  uint8_t winner = 0;             // 0 until the right bell rings
  int32_t prize = 0;              // what the winner gained
  bool operator==(const DuelState&) const = default;
};

struct AbsoluteState {
  std::vector<uint8_t> tickets;  // announced so far, ascending
  int32_t money = 0;
  bool operator==(const AbsoluteState&) const = default;
};

struct ShowState {
  Mode mode = Mode::Titles;
  int tickets = 0;                         // tickets in play
  uint16_t pace_ms = 1000;                 // the wait between draws
  std::optional<uint32_t> wait_ends_at;    // a wait running: the clock time at which it ends
  uint8_t ticket_shown = 0;                // Paused: the ticket shown over the drum, or 0
  std::vector<uint8_t> called;             // the numbers drawn, in order
  std::array<FigureState, kFigures> figures;
  std::vector<TicketState> money;          // [0] is ticket 1
  std::optional<WheelState> wheel;         // the round of this draw
  std::optional<DuelState> duel;
  std::optional<AbsoluteState> absolute;

  uint16_t draws() const { return static_cast<uint16_t>(called.size()); }
  uint8_t ball() const { return called.empty() ? 0 : called.back(); }
  // The tickets with the most money (none while all are below zero).
  std::vector<uint8_t> Leaders() const;
  bool operator==(const ShowState&) const = default;
};

// "B".."O" for a number 1..100.
char LetterOf(uint8_t number);

// The prize of each figure, and their names in the stream.
extern const std::array<int32_t, kFigures> kFigurePrizes;
extern const std::array<std::string_view, kFigures> kFigureKeys;

}  // namespace tahlos
