// The sound player: what the host does with a cue besides logging it. The
// cue hook hands each path to the players and returns at once; a player
// never charges clock time. One interface, a few players: the audio device
// of the window, and the track on the clock (TAHLOS_AUDIO) in either host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sound/sound_library.h"

namespace tahlos {

// What the game knows when it names a cue, as far as the caller needs it to
// say a sentence whole: read from the game's variables on the show's thread,
// at the cue, by the reader the program installs (none: all zero).
struct CueContext {
  uint8_t ball = 0;          // the latest ball drawn, 0 before the first
  uint16_t pace_ms = 0;      // the wait between draws
  uint8_t waiting = 0;       // tickets waiting for bingo, as the ring shows them
  bool duel_pair = false;    // the bell duel runs with two contestants
};
using CueContextReader = CueContext (*)();
void SetCueContextReader(CueContextReader reader);
CueContext ReadCueContext();

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // A cue named at this clock time (ms), with what the game knew then.
  virtual void Cue(uint32_t clock_ms, std::string_view path, const CueContext& context) = 0;
  // The show ends at this clock time; a track is completed. Called once.
  virtual void Finish(uint32_t clock_ms) = 0;
};

// The frame at which a cue named at clock time ms starts: round(ms * rate / 1000).
inline uint64_t FrameAt(uint32_t clock_ms) { return (uint64_t{clock_ms} * kSoundRate + 500) / 1000; }

// The most bytes a WAV file holds: the RIFF chunk's size, 32 bits, counts
// all but the first 8.
inline constexpr uint64_t kWavLargest = uint64_t{0xFFFFFFFF} + 8;
// The frames of a track (16-bit mono PCM, its 44-byte header) in a file of
// at most largest bytes.
inline constexpr uint64_t kWavHeaderBytes = 44;
constexpr uint64_t WavFramesThatFit(uint64_t largest) {
  return largest < kWavHeaderBytes ? 0 : (largest - kWavHeaderBytes) / 2;
}

// Renders what would be heard, on the clock, into a WAV file (16-bit mono
// PCM at kSoundRate), written beside the file and renamed into place at
// Finish. A failure is one line on stderr at the end and ends nothing; so is
// a show longer than the file of at most largest bytes holds (13.5 hours
// for a WAV file), whose track ends there.
std::unique_ptr<SoundPlayer> MakeTrackPlayer(std::string path, std::shared_ptr<CueLibrary> library, int volume,
                                             uint64_t largest = kWavLargest);

}  // namespace tahlos

namespace tahlos {

// Writes one line to the window's trace: what, a number, and a time this
// far after now (when a sample will be due).
using SoundTrace = std::function<void(const char* what, long value, uint64_t ahead_us)>;

// Plays to the default audio device through SDL, the mixer fed from the
// device's own thread. Each clip that starts is traced: "sound-named K"
// (the channel is free, it starts at once) or "sound-queued K" (it waits
// for the voice), then "sound-out K" at the moment its first sample is due
// at the device; "voice-dropped N" counts the words dropped. Null, with
// why, when no device opens.
std::unique_ptr<SoundPlayer> MakeDevicePlayer(std::shared_ptr<CueLibrary> library, int volume, SoundTrace trace,
                                              std::string& why);

}  // namespace tahlos
