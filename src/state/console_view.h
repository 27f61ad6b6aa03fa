// What the operator's console shows beside the show's state: read by the
// state model from the game's variables at the same moments, but not part of
// the state stream (a hall board has no use for it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tahlos {

// The step the show takes next, where it knows it.
struct NextStep {
  enum class Kind : uint8_t { None, Draw, Wheel, Duel, Absolute, Credits } kind = Kind::None;
  uint16_t draw = 0;  // Draw, Wheel, Duel: the draw it belongs to
  bool operator==(const NextStep&) const = default;
};

// A ticket's 25 numbers as the show holds them: [column B..O][row], each
// with whether it has been called.
struct TicketGrid {
  std::array<std::array<uint8_t, 5>, 5> number{};
  std::array<std::array<bool, 5>, 5> called{};
  bool operator==(const TicketGrid&) const = default;
};

struct ConsoleView {
  std::optional<uint32_t> show_began_at;     // the clock when the show's screen began
  std::optional<uint32_t> paused_wait_left;  // paused: ms the wait still runs once a left press ends the pause
  uint8_t waiting_for_full_card = 0;         // tickets one number short of the full card
  std::optional<TicketGrid> shown;           // the ticket shown over the drum
  NextStep next;
  bool operator==(const ConsoleView&) const = default;
};

}  // namespace tahlos
