// The operator's window, "Tahlos – operator": a presenter view beside the
// show. It shows the state model's picture of the show (the ball, every
// number called, what the show waits for, the figures, the money, the round
// of this draw) in TrueType text, at most 30 times a second; its mouse
// buttons and keys act as the show window's, and in the bell duel it offers
// one button per bell. Laid out for 1280x800, it scales with its size.
#pragma once

#include <memory>

#include "platform/host/watch.h"
#include "presenter/labels.h"
#include "state/state_model.h"

namespace tahlos {

// The window for this model; lang chooses its words.
std::unique_ptr<SideWindow> MakeOperatorWindow(const StateModel& model, Lang lang);

}  // namespace tahlos
