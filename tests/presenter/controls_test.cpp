// The operator's window's foot line names only what the show's routine reads
// at that moment: the titles' last wait (CekejNeboZrychli) takes both
// buttons, the wheel (Roztoc) reads keys only while its light runs at full
// speed, the ticket view (ZobrazLos) one key, the pause only the tickets in play.
#include <gtest/gtest.h>

#include <string>

#include "presenter/operator_window.h"

namespace tahlos {
namespace {

// Mode and 20 tickets are all this sets; every other field keeps its default, and the helpers
// below each start from it.
ShowState In(Mode mode) {
  ShowState s;
  s.mode = mode;
  s.tickets = 20;
  return s;
}

// The state needs a WheelState before its spin can be set, so a default one goes in first.
ShowState Wheel(WheelState::Spin spin) {
  ShowState s = In(Mode::Wheel);
  s.wheel = WheelState{};
  s.wheel->spin = spin;
  return s;
}

// Both calls give the same mode; whether wait_ends_at holds a value is all that tells the last
// wait from the drawing. The expected lines hold no time, so 9000 matters only by being set.
ShowState Titles(bool waiting) {
  ShowState s = In(Mode::Titles);
  if (waiting) s.wait_ends_at = 9000;
  return s;
}

// A shown of 0 means that no ticket is open. With a number there, as in Paused(20, 7), the mode is
// still Paused but the expected line is about closing the ticket.
ShowState Paused(int tickets, uint8_t shown) {
  ShowState s = In(Mode::Paused);
  s.tickets = tickets;
  s.ticket_shown = shown;
  return s;
}

// An on_turn of 0 stands for a duel that has no contestants yet; any other value is the ticket the
// line must name.
ShowState Duel(uint8_t on_turn) {
  ShowState s = In(Mode::Duel);
  s.duel = DuelState{};
  s.duel->on_turn = on_turn;
  return s;
}

TEST(OperatorControls, SayOnlyWhatActsNow) {
  // The ticket keys follow the character codes from '1' on. Ticket 10 is '1' + 9 = ':', so with 10
  // tickets the range ends in a single ':' and the second colon is punctuation; ticket 20 is '1' +
  // 19 = 'D'. With 4 tickets the digits alone are enough.
  const struct {
    const char* moment;
    ShowState state;
    const char* line;
  } cases[] = {
      {"titles drawing", Titles(false), "Nothing to do now: the show runs by itself"},
      {"the titles' last wait", Titles(true), "Right button: cut the titles short · left button: pause"},
      {"a draw", In(Mode::Draw), "Nothing to do now: the show runs by itself"},
      {"a wait running", In(Mode::Running), "Left button: pause · right button: go on at once"},
      {"paused, 4 tickets", Paused(4, 0), "Right button: go on · 1–4: show a ticket · +/−: pace · Ctrl+Q: quit"},
      {"paused, 10 tickets", Paused(10, 0), "Right button: go on · 1–9, :: show a ticket · +/−: pace · Ctrl+Q: quit"},
      {"paused, 20 tickets", Paused(20, 0),
       "Right button: go on · 1–9, :–D: show a ticket · +/−: pace · Ctrl+Q: quit"},
      {"a ticket shown", Paused(20, 7), "Any key: close the ticket"},
      {"the quit dialog", In(Mode::Quit), "a: end the show · any other key: back"},
      {"the wheel before its light runs", Wheel(WheelState::Spin::Starting),
       "Nothing to do now: the show runs by itself"},
      {"the wheel's light at full speed", Wheel(WheelState::Spin::Spinning), "Any key: stop the wheel"},
      {"the wheel slowing", Wheel(WheelState::Spin::Slowing), "The wheel stops by itself: nothing to do now"},
      {"the wheel blinking", Wheel(WheelState::Spin::Stopped), "The wheel stops by itself: nothing to do now"},
      {"the duel before its contestants", Duel(0), "Nothing to do now: the show runs by itself"},
      {"the duel", Duel(12), "Click a bell for ticket 12"},
      {"the absolute winner", In(Mode::Absolute), "Nothing to do now: the show runs by itself"},
      {"the credits", In(Mode::Credits), "Nothing to do now: the show runs by itself"},
  };
  // A mismatch does not end the loop, so the moment's name is what tells the failing rows apart.
  for (const auto& c : cases) EXPECT_EQ(OperatorControls(c.state, Lang::En), c.line) << c.moment;
}

// The values go into the translated lines as well: three tickets must give the range 1–3.
TEST(OperatorControls, SpeakCzechToo) {
  EXPECT_EQ(OperatorControls(Titles(true), Lang::Cs), "Pravé tlačítko: zkrátit titulky · levé tlačítko: pozastavit");
  EXPECT_EQ(OperatorControls(Paused(3, 0), Lang::Cs),
            "Pravé tlačítko: pokračovat · 1–3: ukázat los · +/−: tempo · Ctrl+Q: konec");
  EXPECT_EQ(OperatorControls(Wheel(WheelState::Spin::Slowing), Lang::Cs),
            "Kolo se zastaví samo: teď není co ovládat");
}

}  // namespace
}  // namespace tahlos
