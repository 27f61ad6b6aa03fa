// The sound player: what the host does with a cue besides logging it. The
// cue hook hands each path to the players and returns at once; a player
// never charges clock time. One interface, a few players: the audio device
// of the window, and the track on the clock (TAHLOS_AUDIO) in either host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sound_library.h"

namespace tahlos {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // A cue named at this clock time (ms).
  virtual void Cue(uint32_t clock_ms, std::string_view path) = 0;
  // The show ends at this clock time; a track is completed. Called once.
  virtual void Finish(uint32_t clock_ms) = 0;
};

// The frame at which a cue named at clock time ms starts: round(ms * rate / 1000).
inline uint64_t FrameAt(uint32_t clock_ms) { return (uint64_t{clock_ms} * kSoundRate + 500) / 1000; }

// Renders what would be heard, on the clock, into a WAV file (16-bit mono
// PCM at kSoundRate), written beside the file and renamed into place at
// Finish. A failure is one line on stderr at the end and ends nothing.
std::unique_ptr<SoundPlayer> MakeTrackPlayer(std::string path, std::shared_ptr<CueLibrary> library, int volume);

}  // namespace tahlos
