#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/sound/sound.h"
#include "platform/io/temp_file.h"
#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

class TrackPlayer final : public SoundPlayer {
 public:
  TrackPlayer(std::string path, std::shared_ptr<CueLibrary> library, int volume)
      : path_(std::move(path)), library_(std::move(library)), mixer_(volume) {
    Open();
    // The track is on the show's clock: every clip is there before the show begins.
    library_->WaitLoaded();
  }
  ~TrackPlayer() override {
    if (file_ != nullptr) sf_close(file_);
  }

  void Cue(uint32_t clock_ms, std::string_view path) override {
    const uint64_t at = FrameAt(clock_ms);
    RenderTo(at);
    CueSound sound = library_->Find(path);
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
    if (!error_.empty()) Warn("TAHLOS_AUDIO: " + error_);
  }

 private:
  void Fails(const std::string& what) {
    if (error_.empty()) error_ = what;
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
  }

  // The bytes go to a new file of our own beside the target (never through
  // a link someone put there); a target that is a device or a pipe is
  // written in place.
  void Open() {
    struct stat st {};
    int fd = -1;
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    } else if (const int error = temp_.Create(path_, NewFileMode()); error != 0) {
      errno = error;
    } else {
      fd = temp_.ReleaseFd();
    }
    if (fd < 0) return Fails("cannot write '" + path_ + "': " + std::strerror(errno));
    SF_INFO info{};
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file_ == nullptr) {
      Fails("cannot write '" + path_ + "': " + sf_strerror(nullptr));
    }
  }

  void RenderTo(uint64_t frame) {
    std::array<int16_t, 4096> block{};
    while (mixer_.Position() < frame) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), frame - mixer_.Position()));
      mixer_.Render(block.data(), n);
      mixer_.TakeStarts();  // the track needs no word of when a clip began
      if (file_ != nullptr && sf_writef_short(file_, block.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
        Fails("cannot write '" + path_ + "': " + sf_strerror(file_));
    }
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
  Announcer announcer_;
  SNDFILE* file_ = nullptr;
  std::string error_;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeTrackPlayer(std::string path, std::shared_ptr<CueLibrary> library, int volume) {
  return std::make_unique<TrackPlayer>(std::move(path), std::move(library), volume);
}

}  // namespace tahlos
