// Where a cue's sound comes from: the operator's own file on drive D (the
// cue's DOS path, each name matched without regard to letter case), else the
// pack's file of that name, else nothing. Files are decoded by libsndfile
// (WAV in its PCM and float forms, FLAC, Ogg Vorbis) and brought to the
// mixer's rate by libsamplerate; each file is decoded once, ahead of the show.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sound/sound_mixer.h"

namespace tahlos {

struct CueSound {
  std::shared_ptr<const Clip> clip;  // null: nothing to hear
  Channel channel = Channel::Voice;
  std::string file;      // the host file it comes from
  bool loading = false;  // the file is still being read: ask Loaded later
};

// Every file of the cue folder on drive D and of the pack is read ahead on
// a thread of the library's own, at most kMaxLoadedSeconds of sound in all,
// so that a cue never waits for a decoder on the show's thread.
class CueLibrary {
 public:
  static constexpr int kMaxLoadedSeconds = 30 * 60;

  // note receives one line for each file that cannot be decoded, was cut or
  // found no room, once, on the thread that calls Find or WaitLoaded.
  CueLibrary(std::string pack_dir, std::function<void(const std::string&)> note);
  ~CueLibrary();
  CueLibrary(const CueLibrary&) = delete;
  CueLibrary& operator=(const CueLibrary&) = delete;

  // The cue's sound; while its file is being read, loading and no clip. A
  // file that was not there at the start is read now, after the others.
  CueSound Find(std::string_view cue_path);
  // What the caller says for a cue as the sentence of this file name (in
  // the cue folder): the operator's file of the sentence, else the
  // operator's own file of the cue, else the pack's sentence, else the cue's
  // sound.
  CueSound FindSaid(std::string_view cue_path, std::string_view said_name);
  // The clip of a file that Find named, once it is read (null: nothing to
  // hear); none while it is being read. Any thread.
  std::optional<std::shared_ptr<const Clip>> Loaded(const std::string& file);
  // Returns when every file asked for is read.
  void WaitLoaded();
  // One line more for note, said at the next Find or WaitLoaded.
  void Note(std::string line);

 private:
  void LoadAll();
  void SayNotes();

  std::string pack_dir_;
  std::function<void(const std::string&)> note_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> to_read_;                              // host files, in order
  std::map<std::string, std::shared_ptr<const Clip>> decoded_;  // by host file; null = nothing to hear
  std::vector<std::string> notes_;
  size_t loaded_frames_ = 0;
  bool reading_ = false;
  bool stop_ = false;
  std::thread loader_;
};

// Hands one player's cues to its mixer, the caller's words grouped into
// announcements by the show's facts (facts::AnnouncementOf). A cue that
// opens an announcement with the same cue as the one before is a
// repetition, expendable whatever it says.
class Announcer {
 public:
  // The cue's clip named at frame `at`, with the wait between draws now
  // (ms, 0: not known); what Mixer::Play returns.
  std::optional<long> Play(Mixer& mixer, const CueSound& sound, std::string_view cue_path, uint64_t at,
                           uint16_t pace_ms);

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
