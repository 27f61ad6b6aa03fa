// The state model: watches the host (cues, polls, key tests and reads,
// delays), reads the game's variables and the show's facts (facts/show_facts.h),
// and keeps one ShowState up to date. The variables say what the show does
// (which part runs, who plays, where the wheel stopped); a cue says when the
// audience is told of it. It never writes game state and never calls the
// host back, so it charges no clock time. Listeners hear of every change,
// with its clock time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/globals.h"
#include "platform/host/host.h"
#include "platform/host/watch.h"
#include "state/show_state.h"

namespace tahlos {

class StateModel final : public HostWatcher {
 public:
  using Listener = std::function<void(uint32_t ms, const ShowState& state)>;

  // in_graphics tells whether the show has left text mode.
  explicit StateModel(std::function<bool()> in_graphics);

  const ShowState& Current() const { return state_; }
  // The bytes of the tickets file the set's id covers (proof/card_proof.h),
  // asked for once, when the show has loaded its tickets and left text mode.
  void ProveTicketsFrom(std::function<std::vector<uint8_t>()> set_bytes) { set_bytes_ = std::move(set_bytes); }
  void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  // --- HostWatcher
  void Cued(uint32_t ms, std::string_view path) override;
  void MousePolled(uint32_t ms, const MouseState& mouse) override;
  void KeyTested(uint32_t ms, bool waiting) override;
  void KeyRead(uint32_t ms, uint8_t code) override;
  void Delaying(uint32_t ms, uint32_t delay_ms) override;

 private:
  // Where the show stands in a wait (CekejNeboZrychli), as its polls show it.
  enum class Wait : uint8_t { None, Polling, Paused, Ticket, Quit, Running };

  void Update(uint32_t ms);
  void ReadGame();
  void ReadProof();
  void CatchUpDraws();
  void ReadDice(size_t ticket, TicketState& t, bool caught_up);
  void ReadFigures();
  void ReadAbsolute();
  void NewDraw(uint8_t number);
  void BeginRound();
  void ReadAwards();
  void PayChanges();
  void LeaveWait() { wait_ = Wait::None; }
  void BeginWait();
  void StartRunning(uint32_t ms);
  uint32_t WaitLength() const;
  void Heard(std::string_view name);
  void WheelCue(std::string_view name);
  void StartSpin();
  void TellStop(bool last);
  void DuelCue(std::string_view name);
  void AbsoluteCue(std::string_view name);
  Mode CurrentMode() const;

  std::function<bool()> in_graphics_;
  std::vector<Listener> listeners_;
  std::function<std::vector<uint8_t>()> set_bytes_;
  ShowState state_;
  ShowState published_;

  // A show taken up from its journal at the pause after a round: that round is over.
  std::optional<Faze> round_over_;
  bool game_started_ = false;  // the drum has been filled for the game
  Wait wait_ = Wait::None;
  bool last_was_poll_ = false;
  bool ending_wait_ = false;     // a right press: the wait ends after its step
  uint32_t wait_length_ = 0;
  uint32_t next_wait_ = 0;       // the length of the next wait, when a round has set it
  uint32_t counted_ = 0;         // ms of the wait counted so far (10 ms steps)
  int pause_buttons_ = 0;        // Paused: the buttons at the last poll
  bool extended_ = false;        // the last key read was 0: its scan code follows
  bool wheel_stepped_ = false;   // the light has moved since the spin began
  bool stop_told_ = false;       // the wheel's last stop has been told by its cue
  int last_bell_x_ = 0;
  std::array<int32_t, 21> seen_money_{};
  std::array<bool, 101> called_{};  // the numbers in state_.called
};

}  // namespace tahlos
