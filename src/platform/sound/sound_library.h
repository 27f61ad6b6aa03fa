// Where a cue's sound comes from: the operator's own file on drive D (the
// cue's DOS path, each name matched without regard to letter case), else the
// pack's file of that name, else nothing. Files are decoded by libsndfile
// (WAV in its PCM and float forms, FLAC, Ogg Vorbis) and brought to the
// mixer's rate by libsamplerate; each file is decoded once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/sound_mixer.h"

namespace tahlos {

struct CueSound {
  std::shared_ptr<const Clip> clip;  // null: nothing to hear
  Channel channel = Channel::Voice;
};

class CueLibrary {
 public:
  // note receives one line for each file that cannot be decoded or was cut, once.
  CueLibrary(std::string pack_dir, std::function<void(const std::string&)> note);

  CueSound Find(std::string_view cue_path);

 private:
  std::shared_ptr<const Clip> Load(const std::string& file);

  std::string pack_dir_;
  std::function<void(const std::string&)> note_;
  std::map<std::string, std::shared_ptr<const Clip>> decoded_;  // by host file; null = undecodable
};

// Hands one player's cues to its mixer, the caller's words grouped into
// announcements by the show's facts (facts::AnnouncementOf). A cue that
// opens an announcement with the same cue as the one before is a
// repetition, expendable whatever it says.
class Announcer {
 public:
  // The cue's clip named at frame `at`; what Mixer::Play returns.
  std::optional<long> Play(Mixer& mixer, const CueSound& sound, std::string_view cue_path, uint64_t at);

 private:
  std::string opened_by_;  // the cue that opened the announcement open now
};

// The file name of a cue path (after its last backslash).
std::string_view CueFileName(std::string_view cue_path);
// The channel a cue plays on: an effect of the show's (applause, laughter,
// bells, jingles, the chime) over the voice, anything else on the voice.
Channel ChannelOf(std::string_view cue_path);
// The host file in dir whose name equals name but for letter case (an exact
// match first); empty when there is none.
std::string FindNoCase(const std::string& dir, std::string_view name);
// The pack installed with the program: "sounds" beside the executable (the
// build tree), else share/tahlos/sounds under its prefix.
std::string DefaultPackDir();

// Mono samples at from_rate brought to kSoundRate (libsamplerate); empty
// when that fails.
std::vector<float> ToMixerRate(const std::vector<float>& in, int from_rate);

// The longest sound a file gives: a cue's, not a programme's.
inline constexpr int kMaxClipSeconds = 60;

// Decodes a sound file into a clip at kSoundRate, mixed down to mono, read
// until its data ends (whatever its header says) and cut at kMaxClipSeconds.
// Null with why set when it cannot be read or holds no sound; a clip with
// why set when it was cut.
std::shared_ptr<const Clip> DecodeSoundFile(const std::string& path, std::string& why);
// The same from the bytes of a file.
std::shared_ptr<const Clip> DecodeSoundBytes(std::span<const uint8_t> bytes, std::string& why);

}  // namespace tahlos
