#include <sndfile.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/sound/caller_words.h"
#include "platform/sound/sound.h"
#include "platform/io/files.h"
#include "platform/io/temp_file.h"
#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

class TrackPlayer final : public SoundPlayer {
 public:
  TrackPlayer(std::string path, std::shared_ptr<CueLibrary> library, int volume, uint64_t largest)
      : path_(std::move(path)), library_(std::move(library)), mixer_(volume), last_frame_(WavFramesThatFit(largest)) {
    Open();
    // The track is on the show's clock: every clip is there before the show begins.
    library_->WaitLoaded();
  }
  ~TrackPlayer() override {
    if (file_ != nullptr) sf_close(file_);
  }

  void Cue(uint32_t clock_ms, std::string_view path, const CueContext& context) override {
    if (file_ == nullptr) return;  // nothing more is heard
    const uint64_t at = FrameAt(clock_ms);
    RenderTo(at);
    CueSound sound = words_.Find(*library_, path, context);
    if (sound.loading) {
      // A file put there after the start: the track waits for it.
      library_->WaitLoaded();
      sound.clip = library_->Loaded(sound.file).value_or(nullptr);
    }
    announcer_.Play(mixer_, sound, path, at);
  }

  void Finish(uint32_t clock_ms) override {
    RenderTo(FrameAt(clock_ms));
    Close();
    if (error_.empty() && full_) {
      const uint64_t seconds = last_frame_ / kSoundRate;
      const auto two = [](uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
      Warn("TAHLOS_AUDIO: '" + path_ + "' ends at " + std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) +
           ":" + two(seconds % 60) + ", the most a WAV file holds");
    }
    if (!error_.empty()) Warn("TAHLOS_AUDIO: " + error_);
  }

 private:
  void Fails(const std::string& what) {
    if (error_.empty()) error_ = what;
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
  }

  // The bytes go to a new file of our own beside the target (never through
  // a link someone put there) by the rules of OpenOutput.
  void Open() {
    int error = 0;
    int fd = OpenOutput(path_, temp_, error);
    if (temp_.Active()) fd = temp_.ReleaseFd();
    if (fd < 0) return Fails("cannot write '" + path_ + "': " + std::strerror(error));
    SF_INFO info{};
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file_ == nullptr) {
      Fails("cannot write '" + path_ + "': " + sf_strerror(nullptr));
    }
  }

  // A track as long as the file holds is complete: it is closed there.
  void RenderTo(uint64_t frame) {
    if (file_ == nullptr) return;
    if (frame > last_frame_) {
      full_ = true;
      frame = last_frame_;
    }
    std::array<int16_t, 4096> block{};
    while (mixer_.Position() < frame) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), frame - mixer_.Position()));
      mixer_.Render(block.data(), n);
      mixer_.TakeStarts();  // the track needs no word of when a clip began
      if (sf_writef_short(file_, block.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
        return Fails("cannot write '" + path_ + "': " + sf_strerror(file_));
    }
    if (full_) Close();
  }

  void Close() {
    if (file_ == nullptr) return;
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) return Fails("cannot write '" + path_ + "': " + sf_error_number(closed));
    if (!temp_.Active()) return;
    if (const int error = temp_.Commit(); error != 0) return Fails("cannot write '" + path_ + "': " + std::strerror(error));
  }

  std::string path_;
  TempFile temp_;
  std::shared_ptr<CueLibrary> library_;
  Mixer mixer_;
  CallerWords words_;
  Announcer announcer_;
  SNDFILE* file_ = nullptr;
  const uint64_t last_frame_;  // the frames the file holds
  bool full_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeTrackPlayer(std::string path, std::shared_ptr<CueLibrary> library, int volume,
                                             uint64_t largest) {
  return std::make_unique<TrackPlayer>(std::move(path), std::move(library), volume, largest);
}

}  // namespace tahlos
