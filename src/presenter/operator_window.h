// The operator's window, "Tahlos – operator": a presenter view beside the
// show. It shows the state model's picture of the show (the ball, every
// number called, what the show waits for, the figures, the money, the round
// of this draw) in TrueType text, at most 30 times a second; its mouse
// buttons and keys act as the show window's, and in the bell duel it offers
// one button per bell. Laid out for 1280x800, it stretches to its window's
// shape; a text too wide for its panel is set smaller (down to 12 px) and
// then broken into lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/watch.h"
#include "presenter/labels.h"
#include "state/state_model.h"

namespace tahlos {

// The window for this model; lang chooses its words.
std::unique_ptr<SideWindow> MakeOperatorWindow(const StateModel& model, Lang lang);

// A text as drawn: its box and the box of the panel it stands on, in window
// pixels, and its size in px.
struct TextBox {
  struct Box {
    int x, y, w, h;
  };
  std::string text;
  int px;
  Box box, panel;
};
// Draws state off screen in a window of w x h at the clock time ms and says
// where each text went (for checks of the layout); false and why when it
// cannot draw.
bool LayOutOperatorWindow(const ShowState& state, const ConsoleView& console, Lang lang, int w, int h,
                          std::vector<TextBox>& boxes, std::string& why, uint32_t ms = 0);
// The foot line: the controls that act in this state.
std::string OperatorControls(const ShowState& state, Lang lang);

}  // namespace tahlos
