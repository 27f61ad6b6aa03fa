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
#include "state/console_view.h"
#include "state/show_state.h"

namespace tahlos {

class StateModel final : public HostWatcher {
 public:
  using Listener = std::function<void(uint32_t ms, const ShowState& state)>;

  // in_graphics tells whether the show has left text mode.
  explicit StateModel(std::function<bool()> in_graphics);

  const ShowState& Current() const { return state_; }
  const ConsoleView& Console() const { return console_; }
  void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  // --- HostWatcher
  void Cued(uint32_t ms, std::string_view path) override;
  void MousePolled(uint32_t ms, const MouseState& mouse) override;
  void KeyTested(uint32_t ms, bool waiting) override;
  void KeyRead(uint32_t ms, uint8_t code) override;
  void Delaying(uint32_t ms, uint32_t delay_ms) override;

 private:
  // Where the show stands in a wait (CekejNeboZrychli), as its polls show it.
  enum class Wait : uint8_t {
    None,
    Starting,  // its first poll: a pause (its key test) or its first step follows
    Counting,  // its steps run
    Paused,    // under the STOP sign
    Resuming,  // the pause ended with a left press: the wait goes on unless the button is still down
    Ticket,    // a ticket shown in the pause
    Quit,      // the quit dialog in the pause
  };

  void Update(uint32_t ms);
  void ReadGame();
  void ReadConsole(uint32_t ms);
  NextStep NextStepOfShow() const;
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
  void StepOfWait(uint32_t ms);
  void EndPause();
  void EndWhenReleased();
  void GoOnAfterPause(uint32_t ms, int buttons);
  uint32_t WaitLength() const;
  uint64_t StepsLeft() const;
  bool WaitRuns() const;
  bool FigureWonInThisDraw() const;
  uint32_t ChainedUs() const;
  uint32_t EndsAt(uint32_t ms, uint64_t steps) const;
  void Heard(std::string_view name);
  void WheelCue(std::string_view name);
  void StartSpin();
  void TellStop(bool last);
  void DuelCue(std::string_view name);
  void AbsoluteCue(std::string_view name);
  Mode CurrentMode() const;

  std::function<bool()> in_graphics_;
  std::vector<Listener> listeners_;
  ShowState state_;
  std::optional<ShowState> published_;

  // A show taken up from its journal at the pause after a round: that round is over.
  std::optional<Faze> round_over_;
  bool game_started_ = false;  // the drum has been filled for the game
  Wait wait_ = Wait::None;
  bool step_due_ = false;        // a wait's next 10 ms delay is its step (after its poll, or a pause left)
  bool ending_wait_ = false;     // a right press: the wait ends after its step
  uint32_t wait_length_ = 0;
  uint32_t next_wait_ = 0;       // the length of the next wait, when a round has set it
  uint32_t counted_ = 0;         // ms of the wait counted so far (10 ms steps)
  int pause_buttons_ = 0;        // Paused: the buttons at the last poll
  bool taken_up_pause_ = false;  // taken up: the pause that goes on is a stop and then a wait, as after a figure
  bool chained_ = false;         // the wait running is such a stop: a wait of the pace follows at once
  uint16_t chained_draw_ = 0;    // the draw whose stop that was
  ConsoleView console_;
  std::optional<uint16_t> counted_at_draws_;  // the draws when the tickets one short were counted
  bool counted_bingo_ = false;
  uint16_t round_draw_ = 0;      // the draw whose round has begun (or is over, taken up)
  bool extended_ = false;        // the last key read was 0: its scan code follows
  bool wheel_stepped_ = false;   // the light has moved since the spin began
  bool stop_told_ = false;       // the wheel's last stop has been told by its cue
  int last_bell_x_ = 0;
  std::array<int32_t, 21> seen_money_{};
  std::array<bool, 101> called_{};  // the numbers in state_.called
};

}  // namespace tahlos
