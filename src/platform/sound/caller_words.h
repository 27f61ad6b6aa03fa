// The caller's words for each cue: a sentence the show names by one cue is
// said whole with what the game knows (the duel's two contestants, the
// count of tickets waiting for bingo), and a ball's call is said at the
// slower pace wherever the pace leaves it room before the next ball.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sound/sound.h"
#include "platform/sound/sound_library.h"

namespace tahlos {

class CallerWords {
 public:
  // The sound to say for this cue, named with this context.
  CueSound Find(CueLibrary& library, std::string_view cue_path, const CueContext& context);

 private:
  bool SlowCallFits(CueLibrary& library, std::string_view letter, const CueContext& context);

  bool slow_ = false;  // the ball's call being named is said slowly
};

// The file names (after the cue folder) of a ball's number words, as the
// show names them: the number itself up to 20, else its tens and its unit.
std::vector<std::string> BallNumberCues(uint8_t number);
// The caller's sentence for kWaitingForBingo with this count, empty for none.
std::string WaitingCountCue(uint8_t waiting);

}  // namespace tahlos
