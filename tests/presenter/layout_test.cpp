// The operator's window's texts in a crowded moment of a show, at the window
// sizes operators have: every text stays within its panel, and from 1024x768
// up none is smaller than 12 px.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presenter/notices.h"
#include "presenter/operator_window.h"

namespace tahlos {
namespace {

// Twenty tickets late in a show: all figures won, several shared; dice
// thrown for seven tickets, each with its starting credit; large sums; the
// wheel's round with its results.
ShowState Crowded() {
  ShowState s;
  s.mode = Mode::Running;
  s.tickets = 20;
  s.pace_ms = 65500;
  s.wait_ends_at = 60000;
  for (int n = 1; n <= 97; ++n) s.called.push_back(static_cast<uint8_t>(n));
  for (int k = 0; k < kFigures; ++k) {
    s.figures[k] = {true, 97, {{12, 1250000}, {17, 1250000}, {20, 1250000}}};
  }
  s.money.resize(20);
  for (int t = 0; t < 20; ++t) {
    s.money[t].money = -1999999990 + t;
    s.money[t].credit = 250000;
  }
  s.money[19].money = 1999999999;
  for (int t : {3, 4, 5, 8, 11, 12, 14}) s.money[t - 1].dice = {{6, 40}, {5, 60}};
  WheelState w;
  w.ticket = 20;
  w.spin = WheelState::Spin::Stopped;
  w.multiplier = 4;
  w.results = {"BONUS", "BONUS", "BONUS", "1000", "2xHOTOVO"};
  w.done = true;
  w.change = -1999999999;
  s.wheel = w;
  return s;
}

// The same moment in the bell duel, and at the absolute winner.
ShowState Duel() {
  ShowState s = Crowded();
  s.mode = Mode::Duel;
  s.wheel.reset();
  DuelState d;
  d.bells = 6;
  d.first = 20;
  d.second = 19;
  d.on_turn = 19;
  d.opened = {1, 2, 3};
  d.wrong = 3;
  s.duel = d;
  return s;
}

ShowState Absolute() {
  ShowState s = Crowded();
  s.mode = Mode::Absolute;
  s.wheel.reset();
  s.absolute = AbsoluteState{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 1999999999};
  return s;
}

// Paused with ticket 20 over the drum, its numbers all three digits wide
// where they can be.
ShowState TicketShown() {
  ShowState s = Crowded();
  s.mode = Mode::Paused;
  s.wait_ends_at.reset();
  s.ticket_shown = 20;
  return s;
}

// The console's side at its widest: a long show, a long paused wait, the
// longest next step, many tickets one number short, a ticket's grid.
ConsoleView Busy(bool with_ticket) {
  ConsoleView c;
  c.show_began_at = 0;
  c.paused_wait_left = 65500 * 2;
  c.waiting_for_full_card = 20;
  c.next = {NextStep::Kind::Wheel, 95};
  if (with_ticket) {
    TicketGrid g;
    for (int L = 0; L < 5; ++L)
      for (int r = 0; r < 5; ++r) {
        g.number[L][r] = static_cast<uint8_t>(L * 20 + 16 + r);
        g.called[L][r] = (L + r) % 2 == 0;
      }
    c.shown = g;
  }
  return c;
}

TEST(OperatorWindowLayout, EveryTextFitsItsPanelAtEveryWindowSize) {
  struct Size {
    int w, h;
  };
  struct Moment {
    const char* what;
    ShowState state;
    ConsoleView console;
  };
  const Moment moments[] = {{"wheel", Crowded(), Busy(false)},
                            {"duel", Duel(), Busy(false)},
                            {"absolute winner", Absolute(), Busy(false)},
                            {"ticket shown", TicketShown(), Busy(true)}};
  // The longest notices the web server and the broker give.
  const std::string web = "Players: http://192.168.100.200:65535/ http://172.16.254.254:65535/";
  const std::string broker = "MQTT: broker mqtt://broker.hall.example:1883 lost, trying again";
  SideNotices().Set("web", web);
  SideNotices().Set("broker", broker);
  for (const Size size : {Size{800, 600}, Size{1024, 768}, Size{1280, 800}, Size{1920, 1080}}) {
    for (const Lang lang : {Lang::Cs, Lang::En}) {
      for (const Moment& m : moments) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + (lang == Lang::Cs ? " cs " : " en ") +
                     m.what);
        std::vector<TextBox> boxes;
        std::string why;
        // Late in a long show: its clock past ten hours.
        ASSERT_TRUE(LayOutOperatorWindow(m.state, m.console, lang, size.w, size.h, boxes, why, 36'000'000)) << why;
        ASSERT_GT(boxes.size(), 100u);
        std::string written;  // a long line may wrap: its words in order
        for (const TextBox& t : boxes) written += t.text + " ";
        for (const std::string& notice : {web, broker}) EXPECT_NE(written.find(notice), std::string::npos) << notice;
        for (const TextBox& t : boxes) {
          const TextBox::Box& b = t.box;
          const TextBox::Box& p = t.panel;
          EXPECT_TRUE(b.x >= p.x && b.y >= p.y && b.x + b.w <= p.x + p.w && b.y + b.h <= p.y + p.h)
              << "\"" << t.text << "\" at " << b.x << "," << b.y << " " << b.w << "x" << b.h << " leaves its panel "
              << p.x << "," << p.y << " " << p.w << "x" << p.h;
          if (size.w >= 1024 && size.h >= 768) {
            EXPECT_GE(t.px, 12) << "\"" << t.text << "\"";
          }
        }
      }
    }
  }
  SideNotices().Clear("web");
  SideNotices().Clear("broker");
}

TEST(OperatorWindowLayout, NobodyLeadsWhileNobodyHasWon) {
  ShowState s = Crowded();
  for (TicketState& t : s.money) t.money = 0;
  std::vector<TextBox> boxes;
  std::string why;
  ASSERT_TRUE(LayOutOperatorWindow(s, {}, Lang::En, 1280, 800, boxes, why)) << why;
  for (const TextBox& t : boxes) EXPECT_EQ(t.text.find("★"), std::string::npos) << t.text;
  s.money[6].money = 5000;
  boxes.clear();
  ASSERT_TRUE(LayOutOperatorWindow(s, {}, Lang::En, 1280, 800, boxes, why)) << why;
  int stars = 0;
  for (const TextBox& t : boxes) stars += t.text == "★7" ? 1 : 0;
  EXPECT_EQ(stars, 1);
}

TEST(OperatorWindowLayout, TheWheelShowsItsMultiplier) {
  std::vector<TextBox> boxes;
  std::string why;
  ASSERT_TRUE(LayOutOperatorWindow(Crowded(), {}, Lang::En, 1280, 800, boxes, why)) << why;
  bool shown = false;
  for (const TextBox& t : boxes) shown = shown || t.text == "multiplier ×4";
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tahlos
