#include <SDL.h>

#include <algorithm>
#include <utility>

#include "platform/sound/sound.h"

namespace tahlos {

namespace {

class DevicePlayer final : public SoundPlayer {
 public:
  // About 12 ms a buffer: short enough that a sound starts at once.
  static constexpr Uint16 kBufferFrames = 512;

  DevicePlayer(std::shared_ptr<CueLibrary> library, int volume, SoundTrace trace)
      : library_(std::move(library)), mixer_(volume), trace_(std::move(trace)) {}

  ~DevicePlayer() override { Close(); }

  bool Open(std::string& why) {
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

  void Cue(uint32_t /*clock_ms*/, std::string_view path) override {
    const CueSound sound = library_->Find(path);
    SDL_LockAudioDevice(device_);
    const bool waits = sound.channel == Channel::Voice && mixer_.VoiceBusy();
    const std::optional<long> k = announcer_.Play(mixer_, sound, path, mixer_.Position());
    const uint64_t dropped = mixer_.DroppedVoice();
    SDL_UnlockAudioDevice(device_);
    if (!trace_) return;
    if (dropped != traced_dropped_) trace_("voice-dropped", static_cast<long>(dropped), 0);
    traced_dropped_ = dropped;
    if (k) trace_(waits ? "sound-queued" : "sound-named", *k, 0);
  }

  void Finish(uint32_t /*clock_ms*/) override { Close(); }

 private:
  // On the device's thread, with the device locked.
  void Fill(Uint8* stream, int len) {
    const size_t frames = static_cast<size_t>(len) / sizeof(int16_t);
    const uint64_t from = mixer_.Position();
    mixer_.Render(reinterpret_cast<int16_t*>(stream), frames);
    for (const auto& [frame, k] : mixer_.TakeStarts())
      if (trace_) trace_("sound-out", k, (std::max(frame, from) - from) * 1'000'000 / kSoundRate);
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
  Announcer announcer_;
  uint64_t traced_dropped_ = 0;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeDevicePlayer(std::shared_ptr<CueLibrary> library, int volume, SoundTrace trace,
                                              std::string& why) {
  auto player = std::make_unique<DevicePlayer>(std::move(library), volume, std::move(trace));
  if (!player->Open(why)) return nullptr;
  return player;
}

}  // namespace tahlos
