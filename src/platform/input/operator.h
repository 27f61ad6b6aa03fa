// The automatic operator: a patient operator who does not know the game.
// While the mouse cursor is hidden it right-clicks every 700 ms or so (the
// first time 700 ms after the cursor was last seen); while the cursor is shown
// it moves onto one of the duel's bells (facts/show_facts.h) and left-clicks
// 200 ms after every move; every 1500 ms or so it presses Space. Its timing is
// drawn from its own generator, so a run with a fixed seed is reproducible.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace tahlos {

class InputSink;

class AutoOperator {
 public:
  explicit AutoOperator(uint64_t seed);

  // Feeds into host whatever is due at now_ms (the host's clock). Call it
  // often (every event pump); it does nothing before graphics start.
  void Tick(uint32_t now_ms, InputSink& host);
  // The earliest clock time at which Tick has something to do.
  uint32_t NextDue() const;

  static constexpr uint32_t kRightClickEveryMs = 700;
  static constexpr uint32_t kSpaceEveryMs = 1500;
  static constexpr uint32_t kBellClickAfterMoveMs = 200;

 private:
  uint32_t Around(uint32_t ms);  // ms +- 20 %

  std::mt19937_64 rng_;
  bool started_ = false;
  uint32_t next_right_ = 0;
  uint32_t next_space_ = 0;
  std::optional<uint32_t> release_right_at_;
  std::optional<uint32_t> release_left_at_;
  std::optional<uint32_t> bell_move_at_;
  std::optional<uint32_t> bell_click_at_;
};

}  // namespace tahlos
