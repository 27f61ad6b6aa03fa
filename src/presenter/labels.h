// The operator's window's words, in Czech (with its diacritics) and English.
// Formats take printf arguments in the order their comment gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/settings.h"
#include "state/console_view.h"
#include "state/show_state.h"

namespace tahlos {

enum class Label : uint8_t {
  Draw,          // %d draw count
  LastFive,
  Pace,          // %d ms
  NextStep,      // %.1f seconds
  Figures,
  NotWon,
  WonBy,         // %s tickets, %d draw, %s prize each
  Money,
  Ticket,        // %d
  Credit,        // %s amount
  WheelFor,      // %d ticket
  WheelSpinning,
  WheelSlowing,
  WheelStopped,
  WheelResults,  // %s results
  WheelMultiplier,  // %d
  WheelChange,   // %s change, %s money now
  DuelOf,        // %d first, %d second
  DuelBells,     // %d bells, %d wrong guesses
  DuelOnTurn,    // %d ticket
  DuelWinner,    // %d ticket, %s prize
  AbsoluteWinner,  // %s tickets, %s money
  ControlsPaused,  // %s the keys that show a ticket
  ControlsRunning,
  ControlsTitles,  // the titles' last wait
  ControlsTicket,
  ControlsQuit,
  ControlsWheel,
  ControlsWheelStops,
  ControlsDuel,    // %d ticket on turn
  ControlsNone,
  PausedTicket,    // headline: %d the ticket shown
  WaitLeft,        // %.1f seconds of a paused wait
  ShowClock,       // %s elapsed, h:mm:ss or m:ss
  Next,            // %s the next step
  StepDraw,        // %d draw
  StepWheel,       // %d draw
  StepDuel,        // %d draw
  StepAbsolute,
  StepCredits,
  WaitingFullCard,  // %d tickets one number short
  BringBack,       // F12, in the foot beside the controls
  Count,
};

// The text of a label (UTF-8).
const char* Text(Lang lang, Label label);
// What the show does, in words: the mode's headline.
std::string Headline(Lang lang, const ShowState& state);
// The next step in words ("draw 20: bell duel"), or "" where the show does not know it.
std::string NextStepText(Lang lang, const NextStep& next);
// The keys that show the tickets in play: "1–4", "1–9, :–D".
std::string TicketKeys(int tickets);
// Tenths of a second as the language writes them: 1,2 s (cs), 1.2 s (en).
std::string Seconds(Lang lang, Label label, uint32_t ms);
// Elapsed time as m:ss, or h:mm:ss from an hour on.
std::string ClockText(uint32_t ms);
// The name of figure k (0..7; 8 is the dice).
const char* FigureName(Lang lang, int k);
// Money with its thousands apart: 1 250 000 (cs), 1,250,000 (en).
std::string MoneyText(Lang lang, int64_t amount);
// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tahlos
