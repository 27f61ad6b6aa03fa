#include "state/state_model.h"

#include <algorithm>
#include <cctype>

#include "base/cue.h"
#include "base/globals.h"
#include "figures/detektory.h"

namespace tahlos {

namespace {

constexpr uint8_t kCtrlQ = 17;
constexpr int kLeft = 1, kRight = 2;  // the buttons alone, as the wait tests them
constexpr int kWaitStepMs = 10;     // one step of the show's wait
constexpr int kOpeningWaitMs = 10;  // the pause before the first draw
constexpr int kTitlesWaitMs = 5000;
constexpr int kRoundWaitMs = 10000;  // after the dice and the wheel
constexpr int kWheelStepMs = 20;
constexpr int kWheelBlinkMs = 50;

// The cue each figure announces its award with, in prize-table order.
constexpr std::array<std::string_view, kFigures> kFigureCues = {
    "1LINIE.WAV", "4ROHY.WAV", "2LINIE.WAV", "SLOUPEC.WAV", "CEN_KRIZ.WAV", "DIA_KRIZ.WAV", "BINGO.WAV", "MOZAIKA.WAV"};

bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The file name within the cue folder.
std::string_view CueName(std::string_view path) {
  if (path.starts_with(Cesta)) return path.substr(Cesta.size());
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "47.WAV" -> 47; -1 for a cue that is not a number.
int Number(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || !Same(name.substr(dot), ".wav") || dot > 3) return -1;
  int n = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The bell under the cursor, as the duel reckons it.
uint8_t BellAt(int x) { return static_cast<uint8_t>(std::clamp((x - 220) / 75 + 1, 1, 6)); }

const std::array<bool*, kFigures> kFigureFlags = {&Linie1,   &RohyByly, &Linie2, &Sloupec,
                                                  &Cen_Kriz, &Dia_Kriz, &Bingo,  &Mozaika};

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
    if (game_started_) CatchUpDraws();
  }
  PayChanges();
  for (size_t i = 0; i < state_.money.size(); ++i) {
    TicketState& t = state_.money[i];
    t.money = Score[i + 1];
    t.credit = starting && !taken_up ? Score[i + 1] : game_started_ ? StartingCredit[i + 1] : t.credit;
    ReadDice(i + 1, t);
  }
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

void StateModel::ReadDice(size_t ticket, TicketState& t) {
  const size_t before = t.dice.size();
  for (uint8_t face = 1; face <= 6; ++face) {
    if (!KostkaHozeno[ticket].test(face)) continue;
    if (std::none_of(t.dice.begin(), t.dice.end(), [&](const DiceFace& d) { return d.face == face; })) {
      const uint16_t draw = FaceWonInDraw[ticket][face];
      t.dice.push_back({face, draw != 0 ? draw : state_.draws()});
    }
  }
  // Faces caught up at once (a show taken up) in the order they were paid.
  if (t.dice.size() > before + 1)
    std::stable_sort(t.dice.begin(), t.dice.end(), [](const DiceFace& a, const DiceFace& b) { return a.draw < b.draw; });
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

void StateModel::NewDraw(uint8_t number) {
  state_.called.push_back(number);
  state_.wheel.reset();
  state_.duel.reset();
  payer_ = Payer::None;
  expect_ = Expect::Nothing;
  LeaveWait();
}

// Every change of money goes to whoever is paying now.
void StateModel::PayChanges() {
  for (int t = 1; t <= std::min<int>(PocetLosu, PocetLosuMax); ++t) {
    const int32_t delta = Score[t] - seen_money_[t];
    seen_money_[t] = Score[t];
    if (delta == 0 || !game_started_) continue;
    const auto ticket = static_cast<uint8_t>(t);
    if (payer_ == Payer::Figure) {
      auto& paid = state_.figures[figure_].paid;
      auto hit = std::find_if(paid.begin(), paid.end(), [&](const Paid& p) { return p.ticket == ticket; });
      if (hit == paid.end()) {
        paid.push_back({ticket, delta});
      } else {
        hit->prize += delta;
      }
    } else if (payer_ == Payer::Wheel && state_.wheel && state_.wheel->ticket == ticket) {
      state_.wheel->change += delta;
    } else if (payer_ == Payer::Duel && state_.duel && state_.duel->winner == ticket) {
      state_.duel->prize += delta;
    }
  }
}

// --- the waits, as their polls, steps and key reads show them

uint32_t StateModel::WaitLength() const {
  if (!game_started_) return kTitlesWaitMs;
  if (next_wait_ != 0) return next_wait_;
  if (state_.called.empty()) return kOpeningWaitMs;
  return DelayTime;
}

void StateModel::BeginWait() {
  wait_ = Wait::Polling;
  wait_length_ = WaitLength();
  next_wait_ = 0;
  counted_ = 0;
  ending_wait_ = false;
}

void StateModel::StartRunning(uint32_t ms) {
  wait_ = Wait::Running;
  const uint32_t before = counted_ - kWaitStepMs;
  state_.wait_ends_at = ms + (wait_length_ > before ? wait_length_ - before : 0);
}

void StateModel::MousePolled(uint32_t ms, const MouseState& mouse) {
  ReadGame();
  last_was_poll_ = true;
  if (state_.duel && state_.duel->winner == 0) {
    DuelState& d = *state_.duel;
    if (mouse.buttons == 0) {
      last_bell_x_ = mouse.x;
      if (BellAt(mouse.x) <= d.bells) d.framed = BellAt(mouse.x);
    }
    return Update(ms);
  }
  if (wait_ == Wait::None) BeginWait();
  if (wait_ == Wait::Paused) {
    // A button ends the pause once the pause's loop has seen it (its key
    // test follows); a left button held from before is only waited out.
    pause_buttons_ = mouse.buttons;
  } else if (mouse.buttons == kLeft) {
    wait_ = Wait::Paused;
    pause_buttons_ = mouse.buttons;
  } else if (mouse.buttons == kRight) {
    ending_wait_ = true;
  }
  Update(ms);
}

void StateModel::KeyTested(uint32_t ms, bool /*waiting*/) {
  ReadGame();
  last_was_poll_ = false;
  if (state_.wheel && !state_.wheel->done) return Update(ms);
  if (wait_ == Wait::None) BeginWait();
  if (wait_ == Wait::Paused && pause_buttons_ != 0) {
    wait_ = Wait::Polling;
    ending_wait_ = pause_buttons_ == kRight;
    pause_buttons_ = 0;
  } else if (wait_ == Wait::Polling || wait_ == Wait::Running) {
    wait_ = Wait::Paused;
  }
  if (state_.absolute && wait_ == Wait::Paused) absolute_paused_ = true;
  Update(ms);
}

void StateModel::KeyRead(uint32_t ms, uint8_t code) {
  ReadGame();
  last_was_poll_ = false;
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
  const bool after_poll = last_was_poll_;
  last_was_poll_ = false;
  if (state_.wheel && !state_.wheel->done) {
    WheelState& w = *state_.wheel;
    if (delay_ms == kWheelStepMs) wheel_stepped_ = true;
    if (delay_ms == kWheelBlinkMs && w.spin == WheelState::Spin::Slowing) w.spin = WheelState::Spin::Stopped;
    return Update(ms);
  }
  if (delay_ms == kWaitStepMs && after_poll && wait_ != Wait::None) {
    counted_ += kWaitStepMs;
    if (ending_wait_ || counted_ >= wait_length_) {
      LeaveWait();
    } else if (wait_ != Wait::Running) {
      StartRunning(ms);
    }
    return Update(ms);
  }
  LeaveWait();
  if (state_.absolute && absolute_paused_) credits_ = true;
  Update(ms);
}

// --- the cues

void StateModel::Cued(uint32_t ms, std::string_view path) {
  ReadGame();
  last_was_poll_ = false;
  LeaveWait();
  ClassifyCue(CueName(path));
  Update(ms);
}

void StateModel::ClassifyCue(std::string_view name) {
  const int number = Number(name);
  if (number >= 0 && expect_ != Expect::Nothing) return NumberCue(number);
  for (int k = 0; k < kFigures; ++k) {
    if (!Same(name, kFigureCues[k])) continue;
    payer_ = Payer::Figure;
    figure_ = k;
    if (!state_.figures[k].won) state_.figures[k] = {true, state_.draws(), {}};
    return;
  }
  if (Same(name, "KOSTKA.WAV")) {
    payer_ = Payer::Dice;
    next_wait_ = kRoundWaitMs;
  } else if (Same(name, "kolostes.WAV")) {
    state_.wheel = WheelState{};
    payer_ = Payer::Wheel;
  } else if (Same(name, "cililink.WAV")) {
    state_.duel = DuelState{};
    state_.duel->bells = static_cast<uint8_t>(state_.draws() / 20 + 1);
    payer_ = Payer::Duel;
  } else if (Same(name, "Absolut.wav")) {
    state_.absolute = AbsoluteState{};
    payer_ = Payer::None;
  } else if (Same(name, "konec.WAV")) {
    credits_ = true;
  } else if (Same(name, "LOSCISLO.WAV") && state_.absolute) {
    expect_ = Expect::Absolute;
  } else if (state_.wheel && !state_.wheel->done) {
    WheelCue(name);
  } else if (state_.duel && state_.duel->winner == 0) {
    DuelCue(name);
  }
}

void StateModel::NumberCue(int number) {
  const auto n = static_cast<uint8_t>(number);
  const Expect was = expect_;
  expect_ = Expect::Nothing;
  switch (was) {
    case Expect::WheelTicket:
      state_.wheel->ticket = n;
      state_.wheel->spin = WheelState::Spin::Spinning;
      wheel_stepped_ = false;
      wheel_result_known_ = false;
      break;
    case Expect::DuelFirst:
      state_.duel->first = state_.duel->second = state_.duel->on_turn = n;
      break;
    case Expect::DuelSecond:
      state_.duel->second = n;
      break;
    case Expect::WheelMoney: {
      // The money labels are told by their thousands: 15, 30, 40 (and 5), 60.
      constexpr std::pair<int, std::string_view> kLabels[] = {
          {15, "15.000"}, {30, "30.000"}, {40, "45.000"}, {60, "60.000"}};
      for (const auto& [thousands, label] : kLabels)
        if (thousands == number) state_.wheel->results.emplace_back(label);
      state_.wheel->done = true;
      next_wait_ = kRoundWaitMs;
      break;
    }
    case Expect::Absolute:
      state_.absolute->tickets.push_back(n);
      if (n >= 1 && n <= PocetLosuMax) state_.absolute->money = Score[n];
      break;
    case Expect::Nothing:
      break;
  }
}

void StateModel::WheelCue(std::string_view name) {
  WheelState& w = *state_.wheel;
  auto finish = [&](std::string_view label) {
    w.results.emplace_back(label);
    w.done = true;
    next_wait_ = kRoundWaitMs;
  };
  if (Same(name, "soutezi.WAV") && w.ticket == 0) {
    expect_ = Expect::WheelTicket;
  } else if (Same(name, "bonus.wav")) {
    w.results.emplace_back("BONUS");
    ++w.multiplier;
    wheel_result_known_ = true;
  } else if (Same(name, "nevadi.wav")) {
    w.results.emplace_back("BANKROT");
    wheel_result_known_ = true;
  } else if (Same(name, "TocDal.wav")) {
    if (!wheel_result_known_) w.results.emplace_back("ZNOVU");
    w.spin = WheelState::Spin::Spinning;
    wheel_stepped_ = false;
    wheel_result_known_ = false;
  } else if (Same(name, "plus.wav")) {
    expect_ = Expect::WheelMoney;
  } else if (Same(name, "2xhotovo.wav")) {
    finish("2x");
  } else if (Same(name, "smich.wav")) {
    finish("BANKROT");
  }
}

void StateModel::DuelCue(std::string_view name) {
  DuelState& d = *state_.duel;
  if (Same(name, "soutezi.WAV") && d.first == 0) {
    expect_ = Expect::DuelFirst;
  } else if (Same(name, "a.WAV") && d.first != 0) {
    expect_ = Expect::DuelSecond;
  } else if (Same(name, "Smich.WAV")) {
    d.opened.push_back(BellAt(last_bell_x_));
    ++d.wrong;
    if (d.second != d.first) d.on_turn = d.on_turn == d.first ? d.second : d.first;
  } else if (Same(name, "ZVONEK.WAV")) {
    d.opened.push_back(BellAt(last_bell_x_));
    d.winner = d.on_turn;
  }
}

// --- what it all says

Mode StateModel::CurrentMode() const {
  if (!in_graphics_()) return Mode::Start;
  if (credits_) return Mode::Credits;
  switch (wait_) {
    case Wait::Ticket: return Mode::Ticket;
    case Wait::Quit: return Mode::Quit;
    case Wait::Paused: return Mode::Paused;
    default: break;
  }
  if (!game_started_) return Mode::Titles;
  if (wait_ == Wait::Running) return Mode::Running;
  if (state_.duel && state_.duel->winner == 0) return Mode::Duel;
  if (state_.wheel && !state_.wheel->done) return Mode::Wheel;
  if (state_.absolute) return Mode::Absolute;
  return Mode::Draw;
}

void StateModel::Update(uint32_t ms) {
  state_.mode = CurrentMode();
  if (state_.mode != Mode::Running) state_.wait_ends_at.reset();
  if (state_.mode != Mode::Ticket) state_.ticket_shown = 0;
  if (state_ == published_) return;
  published_ = state_;
  for (auto& listener : listeners_) listener(ms, state_);
}

}  // namespace tahlos
