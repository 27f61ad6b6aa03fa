#include "state/state_model.h"

#include <algorithm>
#include <string>

#include "base/globals.h"
#include "bonus/absolutni_vitez.h"
#include "draw/tah.h"
#include "facts/show_facts.h"
#include "figures/detektory.h"
#include "platform/host/host_base.h"

namespace tahlos {

namespace {

constexpr uint8_t kCtrlQ = 17;
constexpr int kLeft = 1, kRight = 2;  // the buttons alone, as the wait tests them

// A wait's step is a mouse poll and a 10 ms delay; a wait of L ms takes
// L / 10 steps, rounded up, and at least one.
constexpr uint64_t kStepUs = facts::kWaitStepMs * 1000ull + HostBase::kPollCostNs / 1000;
uint64_t StepsOf(uint32_t length) {
  return std::max<uint64_t>(1, (length + facts::kWaitStepMs - 1) / facts::kWaitStepMs);
}

// The cue's name within the cue folder; empty for a path outside it.
std::string_view CueName(std::string_view path) {
  const std::string_view folder = facts::kCueFolder;
  return path.starts_with(folder) ? path.substr(folder.size()) : std::string_view();
}

// The cue that says this number (a ticket, a die's face).
std::string NumberCue(int number) { return std::to_string(number) + facts::kNumberSuffix; }

// The cue of the wheel's closing announcement that tells a stop on this kind
// of sector; none for the kinds after which the wheel always turns again.
std::string_view FinalCue(uint8_t sector) {
  switch (sector) {
    case facts::Dvakrat: return facts::kTimesTheMoney;
    case facts::Bankrot: return facts::kBankruptLaughter;
    case facts::Bonus:
    case facts::Znovu: return {};
    default: return sector < facts::kWheelAmountCues.size() ? facts::kWheelAmountCues[sector][0] : std::string_view();
  }
}

uint8_t BellAt(int x) { return static_cast<uint8_t>(facts::BellAt(x)); }

const std::array<bool*, kFigures> kFigureFlags = {&Linie1,   &RohyByly, &Linie2, &Sloupec,
                                                  &Cen_Kriz, &Dia_Kriz, &Bingo,  &Mozaika};

// The figure whose award runs now (index 0..7), or -1: from its cue until
// its flag is set, at the award's end.
int FigureBeingPaid() {
  const int k = OcenovanaFigura - 1;
  return k >= 0 && k < kFigures && !*kFigureFlags[k] ? k : -1;
}

}  // namespace

StateModel::StateModel(std::function<bool()> in_graphics) : in_graphics_(std::move(in_graphics)) {}

// --- the game's variables

void StateModel::ReadGame() {
  state_.tickets = PocetLosu;
  state_.pace_ms = DelayTime;
  state_.money.resize(static_cast<size_t>(std::clamp<int>(PocetLosu, 0, PocetLosuMax)));
  // The money a ticket holds when the drum is filled is its starting credit.
  bool starting = !game_started_;
  bool taken_up = false;
  if (in_graphics_()) {
    int in_drum = 0;
    for (int L = 1; L <= 5; ++L) in_drum += MaxRand[L];
    // A show taken up from its journal has its board's draws before the first look.
    taken_up = !game_started_ && DrawsOn(BoardBalls) > 0;
    if (!game_started_ && (in_drum == 100 || taken_up)) game_started_ = true;
    if (taken_up) round_over_ = Probiha;
    if (game_started_) CatchUpDraws();
    // Taken up at the pause after a draw: its round is over, and the pause
    // is a stop and then a wait of the pace, as after a figure.
    if (taken_up) {
      round_draw_ = state_.draws();
      taken_up_pause_ = !Bingo;
    }
  }
  BeginRound();
  ReadAwards();
  PayChanges();
  for (size_t i = 0; i < state_.money.size(); ++i) {
    TicketState& t = state_.money[i];
    t.money = Score[i + 1];
    t.credit = starting && !taken_up ? Score[i + 1] : game_started_ ? StartingCredit[i + 1] : t.credit;
    ReadDice(i + 1, t, taken_up);
  }
  // Whose turn it is, once the contestants are named.
  if (state_.duel && state_.duel->first != 0 && state_.duel->winner == 0) state_.duel->on_turn = Hraci ? Hrac1 : Hrac2;
  ReadFigures();
  if (taken_up && Bingo) ReadAbsolute();
}

// The numbers gone from the drum since the last look: those on the board in
// the order drawn, then the ball rising to it.
void StateModel::CatchUpDraws() {
  std::array<bool, 101> left{};
  for (int L = 1; L <= 5; ++L)
    for (int i = 1; i <= std::min<int>(MaxRand[L], MaxCislo); ++i) left[Pole[L][i]] = true;
  auto take = [&](int n) {
    if (n < 1 || n > 100 || left[n] || called_[n]) return;
    called_[n] = true;
    NewDraw(static_cast<uint8_t>(n));
  };
  for (int i = 1; i <= DrawsOn(BoardBalls); ++i) take(BoardBalls[i]);
  for (int n = 1; n <= 100; ++n) take(n);
}

void StateModel::ReadDice(size_t ticket, TicketState& t, bool caught_up) {
  const size_t before = t.dice.size();
  for (uint8_t face = 1; face <= 6; ++face) {
    if (!KostkaHozeno[ticket].test(face)) continue;
    if (std::any_of(t.dice.begin(), t.dice.end(), [&](const DiceFace& d) { return d.face == face; })) continue;
    const uint16_t draw = FaceWonInDraw[ticket][face];
    t.dice.push_back({face, draw != 0 ? draw : state_.draws()});
    // A die paid is followed by the round's wait.
    if (game_started_ && !caught_up) next_wait_ = facts::kRoundWaitMs;
  }
  // Faces caught up at once (a show taken up) in the order they were paid.
  if (t.dice.size() > before + 1)
    std::stable_sort(t.dice.begin(), t.dice.end(), [](const DiceFace& a, const DiceFace& b) { return a.draw < b.draw; });
}

void StateModel::NewDraw(uint8_t number) {
  state_.called.push_back(number);
  state_.wheel.reset();
  state_.duel.reset();
  LeaveWait();
}

// A bonus round or the absolute winner, once the show has begun it.
void StateModel::BeginRound() {
  if (round_over_ && *round_over_ != Probiha) round_over_.reset();
  if (round_over_) return;
  if (Probiha == Faze::KoloStesti && !state_.wheel) {
    state_.wheel = WheelState{};
    round_draw_ = state_.draws();
  }
  if (Probiha == Faze::Zvonkohra && !state_.duel) {
    state_.duel = DuelState{};
    state_.duel->bells = PocetZvonku;
    round_draw_ = state_.draws();
  }
  if (Probiha == Faze::AbsolutniVitez && !state_.absolute) state_.absolute = AbsoluteState{};
}

// A figure is won from its award's announcement on.
void StateModel::ReadAwards() {
  const int paying = FigureBeingPaid();
  if (paying >= 0 && !state_.figures[paying].won) state_.figures[paying] = {true, state_.draws(), {}};
}

// A figure whose award the model did not hear (a show taken up) is read
// from the game's course: its draw and what it paid each ticket.
void StateModel::ReadFigures() {
  for (int k = 0; k < kFigures; ++k) {
    FigureState& f = state_.figures[k];
    if (!*kFigureFlags[k] || f.won) continue;
    const int prize_index = k + 1;
    f.won = true;
    f.draw = FigureWonInDraw[prize_index] != 0 ? FigureWonInDraw[prize_index] : state_.draws();
    for (int t = 1; t <= std::min<int>(PocetLosu, PocetLosuMax); ++t)
      if (FigurePaid[prize_index][t] != 0) f.paid.push_back({static_cast<uint8_t>(t), FigurePaid[prize_index][t]});
  }
}

// The absolute winner of a show taken up at its last pause: the tickets with
// the most money, as the show proclaimed them.
void StateModel::ReadAbsolute() {
  AbsoluteState a;
  int32_t most = 0;
  for (int t = 1; t <= std::min<int>(PocetLosu, PocetLosuMax); ++t) most = std::max(most, Score[t]);
  for (int t = 1; t <= std::min<int>(PocetLosu, PocetLosuMax); ++t)
    if (Score[t] == most) a.tickets.push_back(static_cast<uint8_t>(t));
  if (!a.tickets.empty()) a.money = most;
  state_.absolute = std::move(a);
}

// Every change of money goes to whoever is being paid now.
void StateModel::PayChanges() {
  const int figure = FigureBeingPaid();
  for (int t = 1; t <= std::min<int>(PocetLosu, PocetLosuMax); ++t) {
    const int32_t delta = Score[t] - seen_money_[t];
    seen_money_[t] = Score[t];
    if (delta == 0 || !game_started_) continue;
    const auto ticket = static_cast<uint8_t>(t);
    if (figure >= 0) {
      auto& paid = state_.figures[figure].paid;
      auto hit = std::find_if(paid.begin(), paid.end(), [&](const Paid& p) { return p.ticket == ticket; });
      if (hit == paid.end()) {
        paid.push_back({ticket, delta});
      } else {
        hit->prize += delta;
      }
    } else if (state_.wheel && state_.wheel->ticket == ticket) {
      state_.wheel->change += delta;
    } else if (state_.duel && state_.duel->winner == ticket) {
      state_.duel->prize += delta;
    }
  }
}

// --- the waits, as their polls, steps and key reads show them

uint32_t StateModel::WaitLength() const {
  if (!game_started_) return facts::kTitlesWaitMs;
  if (next_wait_ != 0) return next_wait_;
  if (state_.called.empty()) return facts::kOpeningWaitMs;
  return DelayTime;
}

void StateModel::BeginWait() {
  wait_ = Wait::Starting;
  wait_length_ = WaitLength();
  next_wait_ = 0;
  counted_ = 0;
  ending_wait_ = false;
  // After a figure's award the draw's last wait is a stop, followed by a
  // wait of the pace (PockejPoTahu, which clears the award's mark first);
  // the waits of a die or a wheel before it come while the mark stands.
  chained_ = !Cekani && state_.draws() != chained_draw_ && (taken_up_pause_ || FigureWonInThisDraw());
  if (chained_) chained_draw_ = state_.draws();
  taken_up_pause_ = false;
}

bool StateModel::FigureWonInThisDraw() const {
  for (int k = 0; k < kFigures; ++k)
    if (*kFigureFlags[k] && FigureWonInDraw[k + 1] == state_.draws()) return true;
  return false;
}

// A right press ends the wait and the show goes on, unless a wait of the
// pace follows the one it ends.
bool StateModel::WaitRuns() const { return wait_ == Wait::Counting && (!ending_wait_ || chained_); }

uint64_t StateModel::StepsLeft() const {
  const uint64_t done = counted_ / facts::kWaitStepMs;
  const uint64_t all = StepsOf(wait_length_);
  return all > done ? all - done : 0;
}

uint32_t StateModel::ChainedUs() const { return chained_ ? static_cast<uint32_t>(StepsOf(DelayTime) * kStepUs) : 0; }

// The clock when the wait ends, if its last steps begin with a delay at ms.
uint32_t StateModel::EndsAt(uint32_t ms, uint64_t steps) const {
  const uint64_t us = ms * 1000ull + facts::kWaitStepMs * 1000ull + (steps - 1) * kStepUs + ChainedUs();
  return static_cast<uint32_t>(us / 1000);
}

// One step's delay begins: the wait ends after it (its time is up, or a
// right press), or its running is seen from its first step on.
void StateModel::StepOfWait(uint32_t ms) {
  counted_ += facts::kWaitStepMs;
  if (ending_wait_ || counted_ >= wait_length_) {
    if (!chained_) return LeaveWait();
    // The stop is over: the wait of the pace runs on at once.
    state_.wait_ends_at = EndsAt(ms, 1);
    chained_ = false;
    wait_ = Wait::Counting;
    wait_length_ = DelayTime;
    counted_ = 0;
    ending_wait_ = false;
    return;
  }
  if (wait_ != Wait::Starting) return;
  wait_ = Wait::Counting;
  state_.wait_ends_at = EndsAt(ms, StepsLeft() + 1);
}

// A button ends the pause: a right one ends the wait (once released, after
// a step); any other lets the wait go on from where it stood.
void StateModel::EndPause() {
  const int buttons = pause_buttons_;
  pause_buttons_ = 0;
  if (buttons != kRight) {
    wait_ = Wait::Resuming;
    return;
  }
  EndWhenReleased();
}

// A right press ends the wait with the step after its release: until the
// release is seen, its end is not known.
void StateModel::EndWhenReleased() {
  wait_ = Wait::Counting;
  ending_wait_ = true;
  state_.wait_ends_at.reset();
}

// The poll after the step that followed the pause: a left button still (or
// again) down stops the show once more.
void StateModel::GoOnAfterPause(uint32_t ms, int buttons) {
  if (buttons == kLeft) {
    wait_ = Wait::Paused;
    pause_buttons_ = buttons;
    return;
  }
  if (buttons == kRight) return EndWhenReleased();
  wait_ = Wait::Counting;
  state_.wait_ends_at = EndsAt(ms, StepsLeft());
}

void StateModel::MousePolled(uint32_t ms, const MouseState& mouse) {
  ReadGame();
  step_due_ = true;
  if (state_.duel && state_.duel->winner == 0) {
    DuelState& d = *state_.duel;
    if (mouse.buttons == 0) {
      last_bell_x_ = mouse.x;
      if (BellAt(mouse.x) <= d.bells) d.framed = BellAt(mouse.x);
    }
    return Update(ms);
  }
  if (wait_ == Wait::None) BeginWait();
  switch (wait_) {
    case Wait::Paused:
      // A button ends the pause once the pause's loop has seen it (its key
      // test follows); a left button held from before is only waited out.
      pause_buttons_ = mouse.buttons;
      break;
    case Wait::Resuming: GoOnAfterPause(ms, mouse.buttons); break;
    case Wait::Starting:
    case Wait::Counting:
      if (mouse.buttons == kLeft) {
        wait_ = Wait::Paused;
        pause_buttons_ = mouse.buttons;
      } else if (mouse.buttons == kRight) {
        if (!ending_wait_ && wait_ == Wait::Counting) EndWhenReleased();
        ending_wait_ = true;
      } else if (ending_wait_ && wait_ == Wait::Counting && !state_.wait_ends_at) {
        state_.wait_ends_at = EndsAt(ms, 1);  // released: the last step follows
      }
      break;
    default: break;
  }
  step_due_ = true;
  Update(ms);
}

void StateModel::KeyTested(uint32_t ms, bool /*waiting*/) {
  ReadGame();
  step_due_ = false;
  if (state_.wheel && !state_.wheel->done) return Update(ms);
  if (wait_ == Wait::None) BeginWait();
  if (wait_ == Wait::Paused && pause_buttons_ != 0) {
    EndPause();
  } else if (wait_ == Wait::Starting || wait_ == Wait::Counting) {
    wait_ = Wait::Paused;
  }
  // A pause left with any but the right button goes on to the wait's step.
  step_due_ = wait_ == Wait::Resuming;
  Update(ms);
}

void StateModel::KeyRead(uint32_t ms, uint8_t code) {
  ReadGame();
  step_due_ = false;
  if (state_.wheel && !state_.wheel->done) {
    if (wheel_stepped_ && state_.wheel->spin == WheelState::Spin::Spinning) state_.wheel->spin = WheelState::Spin::Slowing;
    return Update(ms);
  }
  // An extended key is read as 0 and then its scan code, which is what counts.
  if (code == 0 && !extended_) {
    extended_ = true;
    return Update(ms);
  }
  const bool was_extended = extended_;
  extended_ = false;
  if (wait_ == Wait::Paused) {
    const auto ticket = static_cast<uint8_t>(code - '0');
    if (ticket >= 1 && ticket <= PocetLosu) {
      wait_ = Wait::Ticket;
      state_.ticket_shown = ticket;
    } else if (code == kCtrlQ) {
      wait_ = Wait::Quit;
    }
  } else if (wait_ == Wait::Ticket || wait_ == Wait::Quit) {
    // One whole key closes the view or answers the dialog ('a' ends the program).
    const bool quits = wait_ == Wait::Quit && !was_extended && (code == 'a' || code == 'A');
    if (!quits) {
      wait_ = Wait::Paused;
      state_.ticket_shown = 0;
    }
  }
  Update(ms);
}

void StateModel::Delaying(uint32_t ms, uint32_t delay_ms) {
  ReadGame();
  const bool step = step_due_ && delay_ms == facts::kWaitStepMs && wait_ != Wait::None;
  step_due_ = false;
  if (state_.wheel && !state_.wheel->done) {
    WheelState& w = *state_.wheel;
    if (delay_ms == facts::kWheelStepMs) wheel_stepped_ = true;
    if (delay_ms == facts::kWheelBlinkMs && w.spin == WheelState::Spin::Slowing) w.spin = WheelState::Spin::Stopped;
    return Update(ms);
  }
  if (step) {
    StepOfWait(ms);
    return Update(ms);
  }
  LeaveWait();
  Update(ms);
}

// --- the cues: when the audience is told what the game's variables say

void StateModel::Cued(uint32_t ms, std::string_view path) {
  ReadGame();
  step_due_ = false;
  LeaveWait();
  Heard(CueName(path));
  Update(ms);
}

void StateModel::Heard(std::string_view name) {
  if (state_.wheel && !state_.wheel->done) return WheelCue(name);
  if (state_.duel && state_.duel->winner == 0) return DuelCue(name);
  if (state_.absolute) AbsoluteCue(name);
}

void StateModel::StartSpin() {
  state_.wheel->spin = WheelState::Spin::Spinning;
  wheel_stepped_ = false;
  stop_told_ = false;
}

// The ticket when its number is said; each stop when a cue tells it: a
// bonus and a harmless bankrupt by their own cues, a spin again by the next
// spin's, and the last stop by the announcement that pays it.
void StateModel::WheelCue(std::string_view name) {
  WheelState& w = *state_.wheel;
  if (w.ticket == 0) {
    if (name != NumberCue(HracKola)) return;
    w.ticket = HracKola;
    return StartSpin();
  }
  const bool spins_on = name == facts::kSpinsOn;
  const bool last = name == FinalCue(VysledekKola);
  if (!stop_told_ && (spins_on || last || name == facts::kBonus || name == facts::kNeverMind)) TellStop(last);
  if (spins_on) StartSpin();
}

void StateModel::TellStop(bool last) {
  WheelState& w = *state_.wheel;
  if (VysledekKola < facts::kWheelLabels.size()) w.results.emplace_back(facts::kWheelLabels[VysledekKola]);
  if (VysledekKola == facts::Bonus) ++w.multiplier;
  stop_told_ = true;
  if (!last) return;
  w.done = true;
  next_wait_ = facts::kRoundWaitMs;
}

// The contestants when their numbers are said; a bell opened when its cue
// rings (the bell the cursor stood on). The turn passes at once after a
// wrong bell's laughter, and the one on turn at the right bell wins.
void StateModel::DuelCue(std::string_view name) {
  DuelState& d = *state_.duel;
  if (d.first == 0) {
    if (name != NumberCue(Hrac1)) return;
    d.first = d.second = d.on_turn = Hrac1;
  } else if (d.second != Hrac2 && name == NumberCue(Hrac2)) {
    d.second = Hrac2;
  } else if (name == facts::kWrongBell) {
    d.opened.push_back(BellAt(last_bell_x_));
    ++d.wrong;
    d.on_turn = Hraci ? Hrac2 : Hrac1;
  } else if (name == facts::kRightBell) {
    d.opened.push_back(BellAt(last_bell_x_));
    d.winner = Hraci ? Hrac1 : Hrac2;
  }
}

// The absolute winners as each one's number is said, in ascending order.
void StateModel::AbsoluteCue(std::string_view name) {
  AbsoluteState& a = *state_.absolute;
  const TMnozina winners = AbsolutniVitezove();
  for (int t = a.tickets.empty() ? 1 : a.tickets.back() + 1; t <= PocetLosu; ++t) {
    if (!winners.test(static_cast<size_t>(t))) continue;
    if (name != NumberCue(t)) return;
    a.tickets.push_back(static_cast<uint8_t>(t));
    a.money = Score[t];
    return;
  }
}

// --- what it all says

Mode StateModel::CurrentMode() const {
  if (Probiha == Faze::KonecneTitulky) return Mode::Credits;
  switch (wait_) {
    case Wait::Quit: return Mode::Quit;
    case Wait::Paused:
    case Wait::Resuming:
    case Wait::Ticket: return Mode::Paused;
    // A wait's first poll: whether it pauses or runs is seen next.
    case Wait::Starting: return state_.mode;
    default: break;
  }
  if (!game_started_) return Mode::Titles;
  if (WaitRuns()) return Mode::Running;
  if (state_.duel && state_.duel->winner == 0) return Mode::Duel;
  if (state_.wheel && !state_.wheel->done) return Mode::Wheel;
  if (state_.absolute) return Mode::Absolute;
  return Mode::Draw;
}

// --- beside the state: what the operator's console shows

NextStep StateModel::NextStepOfShow() const {
  using Kind = NextStep::Kind;
  if (!game_started_) return {};
  auto round = [](uint16_t draw) -> NextStep {
    switch (RoundOfDraw(draw)) {
      case Faze::KoloStesti: return {Kind::Wheel, draw};
      case Faze::Zvonkohra: return {Kind::Duel, draw};
      default: return {Kind::Draw, draw};
    }
  };
  const uint16_t draws = state_.draws();
  // The round of this draw comes after its figures (and their waits).
  if (draws > 0 && round_draw_ != draws && round(draws).kind != Kind::Draw) return round(draws);
  if (Bingo) return {state_.absolute ? Kind::Credits : Kind::Absolute, 0};
  if (NeprazdnePismeno(1) == 0) return {Kind::Credits, 0};
  return round(static_cast<uint16_t>(draws + 1));
}

void StateModel::ReadConsole(uint32_t ms) {
  if (!console_.show_began_at) console_.show_began_at = ms;
  const bool paused = wait_ == Wait::Paused || wait_ == Wait::Resuming || wait_ == Wait::Ticket || wait_ == Wait::Quit;
  console_.paused_wait_left.reset();
  if (paused && StepsLeft() > 0)
    console_.paused_wait_left = static_cast<uint32_t>((facts::kWaitStepMs * 1000ull + (StepsLeft() - 1) * kStepUs + ChainedUs()) / 1000);
  // The marks change only with a draw: counted again then (a pause polls often).
  if (counted_at_draws_ != state_.draws() || counted_bingo_ != Bingo) {
    counted_at_draws_ = state_.draws();
    counted_bingo_ = Bingo;
    console_.waiting_for_full_card = game_started_ && !Bingo ? PocetCekajicichNaBingo() : 0;
  }
  console_.shown.reset();
  if (state_.ticket_shown >= 1 && state_.ticket_shown <= PocetLosu) {
    TicketGrid grid;
    for (int L = 0; L < 5; ++L) {
      for (int r = 0; r < 5; ++r) {
        const int v = Losy[state_.ticket_shown][L + 1][r + 1];
        grid.number[L][r] = static_cast<uint8_t>(v % Pricti);
        grid.called[L][r] = v > Pricti;
      }
    }
    console_.shown = grid;
  }
  console_.next = NextStepOfShow();
}

void StateModel::Update(uint32_t ms) {
  // Text mode (the ticket tools) is not the show's: nothing is said of it.
  if (!in_graphics_()) return;
  state_.mode = CurrentMode();
  if (!WaitRuns()) state_.wait_ends_at.reset();
  if (wait_ != Wait::Ticket) state_.ticket_shown = 0;
  ReadConsole(ms);
  if (published_ && state_ == *published_) return;
  published_ = state_;
  for (auto& listener : listeners_) listener(ms, state_);
}

}  // namespace tahlos
