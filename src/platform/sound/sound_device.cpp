#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound/caller_words.h"
#include "platform/sound/sound.h"

namespace tahlos {

namespace {

// ALSA's own complaints (the lines "ALSA lib ...") while SDL looks for a
// device: what matters is said once, as SDL's reason.
void QuietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/, ...) {}

class DevicePlayer final : public SoundPlayer {
 public:
  // About 12 ms a buffer: short enough that a sound starts at once.
  static constexpr Uint16 kBufferFrames = 512;
  // A cue waits this long for its file to be read, then is not heard.
  static constexpr uint32_t kReadyMs = 1000;

  DevicePlayer(std::shared_ptr<CueLibrary> library, int volume, SoundTrace trace)
      : library_(std::move(library)), mixer_(volume), trace_(std::move(trace)) {}

  ~DevicePlayer() override { Close(); }

  bool Open(std::string& why) {
    snd_lib_error_set_handler(QuietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      return false;
    }
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = kSoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = [](void* self, Uint8* stream, int len) { static_cast<DevicePlayer*>(self)->Fill(stream, len); };
    want.userdata = this;
    // SDL converts to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
      why = SDL_GetError();
      Close();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Cue(uint32_t /*clock_ms*/, std::string_view path, const CueContext& context) override {
    CueSound sound = words_.Find(*library_, path, context);
    SDL_LockAudioDevice(device_);
    // A cue whose file is still being read waits for it, and the cues after it
    // wait their turn, so that the caller's words keep their order.
    if (sound.loading || !waiting_.empty()) {
      waiting_.push_back(Waiting{std::move(sound), std::string(path), mixer_.Position()});
    } else {
      Play(sound, path);
    }
    std::vector<std::string> late = std::exchange(late_, {});
    SDL_UnlockAudioDevice(device_);
    for (const std::string& file : late) library_->Note(file + ": not read in time, one cue not heard");
    Trace();
  }

  void Finish(uint32_t /*clock_ms*/) override { Close(); }

 private:
  // On the device's thread, with the device locked.
  void Fill(Uint8* stream, int len) {
    PlayReady();
    const size_t frames = static_cast<size_t>(len) / sizeof(int16_t);
    const uint64_t from = mixer_.Position();
    mixer_.Render(reinterpret_cast<int16_t*>(stream), frames);
    for (const auto& [frame, k] : mixer_.TakeStarts())
      if (trace_) trace_("sound-out", k, (std::max(frame, from) - from) * 1'000'000 / kSoundRate);
  }

  // With the device locked. The clip is handed to the mixer now; its trace
  // line waits for the show's thread. A cue that waited for its file counts
  // as queued.
  void Play(const CueSound& sound, std::string_view path, bool waited = false) {
    const bool waits = waited || (sound.channel == Channel::Voice && mixer_.VoiceBusy());
    if (const std::optional<long> k = announcer_.Play(mixer_, sound, path, mixer_.Position()))
      named_.emplace_back(waits ? "sound-queued" : "sound-named", *k);
  }

  // With the device locked: the waiting cues whose files are read now, in
  // order; one not read within kReadyMs is not heard.
  void PlayReady() {
    constexpr uint64_t kReadyFrames = uint64_t{kReadyMs} * kSoundRate / 1000;
    while (!waiting_.empty()) {
      Waiting& w = waiting_.front();
      if (w.sound.loading) {
        if (auto clip = library_->Loaded(w.sound.file)) {
          w.sound.clip = *clip;
        } else if (mixer_.Position() - w.named < kReadyFrames) {
          return;
        } else {
          late_.push_back(w.sound.file);  // silent, still a word of its announcement
        }
      }
      Play(w.sound, w.path, true);
      waiting_.pop_front();
    }
  }

  // On the show's thread: the lines of the clips named and the words dropped.
  void Trace() {
    SDL_LockAudioDevice(device_);
    auto named = std::exchange(named_, {});
    const uint64_t dropped = mixer_.DroppedVoice();
    SDL_UnlockAudioDevice(device_);
    if (!trace_) return;
    if (dropped != traced_dropped_) trace_("voice-dropped", static_cast<long>(dropped), 0);
    traced_dropped_ = dropped;
    for (const auto& [what, k] : named) trace_(what, k, 0);
  }

  void Close() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
  }

  std::shared_ptr<CueLibrary> library_;
  Mixer mixer_;
  SoundTrace trace_;
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
  CallerWords words_;
  Announcer announcer_;
  uint64_t traced_dropped_ = 0;
  struct Waiting {
    CueSound sound;
    std::string path;
    uint64_t named = 0;  // the mixer's frame when it was named
  };
  std::deque<Waiting> waiting_;                        // cues whose files are still being read, and those after
  std::vector<std::string> late_;                      // files not read in time, to be said
  std::vector<std::pair<const char*, long>> named_;  // trace lines of clips handed to the mixer
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeDevicePlayer(std::shared_ptr<CueLibrary> library, int volume, SoundTrace trace,
                                              std::string& why) {
  auto player = std::make_unique<DevicePlayer>(std::move(library), volume, std::move(trace));
  if (!player->Open(why)) return nullptr;
  return player;
}

}  // namespace tahlos
