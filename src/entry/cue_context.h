// What the caller needs of the game's variables when a cue is named (the
// latest ball, the pace, the waiting count, the duel's contestants): the
// reader main installs for the sound players.
#pragma once

#include "platform/sound/sound.h"

namespace tahlos {

CueContext GameCueContext();

}  // namespace tahlos
