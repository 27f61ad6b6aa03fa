/*
 * Finds and decodes the recordings for cues, keeps them in memory, and hands them to the mixer as
 * parts of announcements. The constructor queues the files it finds and starts a loader thread,
 * which decodes them one by one into decoded_. Find never waits for a decode: it returns what is
 * there, or marks the sound as loading and queues its file. mutex_ guards the queue, the results
 * and the notes, while changed_ wakes both the loader and WaitLoaded. The loader only gathers its
 * messages; they are passed on by the thread that calls Find or WaitLoaded.
 */
#include "platform/sound/sound_library.h"

#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "facts/show_facts.h"
#include "platform/io/files.h"

namespace tahlos {

namespace {

uint64_t FrameOfMs(uint32_t ms) { return uint64_t{ms} * kSoundRate / 1000; }

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Maps a DOS path onto the host, each name found without regard to case;
// empty when a part is missing.
std::string HostNoCase(std::string_view dos_path) {
  const std::string exact = HostPath(dos_path);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string root = HostPath("d:\\");
  std::string dir = root.empty() ? "." : root;
  // The root stands for the three characters of a drive prefix such as "d:\", so they are skipped;
  // the min keeps substr from throwing on a shorter path.
  std::string_view rest = dos_path.substr(std::min<size_t>(dos_path.size(), 3));
  while (!rest.empty()) {
    const size_t slash = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty()) {
      const std::string found = FindNoCase(dir, part);
      if (found.empty()) return {};
      dir = found;
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return dir;
}

std::string HostFileNoCase(std::string_view cue_path) {
  const std::string file = HostNoCase(cue_path);
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec) ? file : std::string();
}

// The files of a folder named as cues are: beginning with prefix and ending
// in the cues' ".wav" (any case), by name. The show's other files beside
// them are none of the sound's business.
std::vector<std::string> CueFilesIn(const std::string& dir, std::string_view prefix) {
  const std::string_view suffix = facts::kNumberSuffix;
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string_view n = name;
    // The length test comes first because both substr calls rely on it: a name shorter than the
    // suffix would make the subtraction wrap.
    if (n.size() >= prefix.size() + suffix.size() && SameNoCase(n.substr(0, prefix.size()), prefix) &&
        SameNoCase(n.substr(n.size() - suffix.size()), suffix) && it->is_regular_file(ec))
      files.push_back(it->path().string());
  }
  // Directory iteration has no fixed order. Sorting settles the order of reading at start, and
  // with it which files come in before the limit on loaded sound is reached.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::string_view CueFileName(std::string_view cue_path) {
  const size_t slash = cue_path.find_last_of("\\/");
  return slash == std::string_view::npos ? cue_path : cue_path.substr(slash + 1);
}

// Only a name in the cue folder that the facts call an effect goes to the effects channel; a path
// outside the folder counts as voice.
Channel ChannelOf(std::string_view cue_path) {
  const std::string_view folder = facts::kCueFolder;
  if (!cue_path.starts_with(folder)) return Channel::Voice;
  return facts::KindOf(cue_path.substr(folder.size())) == facts::CueKind::Effect ? Channel::Effects : Channel::Voice;
}

std::optional<long> Announcer::Play(Mixer& mixer, const CueSound& sound, std::string_view cue_path, uint64_t at,
                                    uint16_t pace_ms) {
  if (sound.channel == Channel::Voice) {
    const std::string_view folder = facts::kCueFolder;
    const std::string_view name = cue_path.starts_with(folder) ? cue_path.substr(folder.size()) : cue_path;
    facts::Announce kind = facts::AnnouncementOf(name, opened_by_);
    if (kind != facts::Announce::Continues) {
      const bool again = name == opened_by_;
      // A sentence that opens again with no other opened in between is lowered to Expendable; a
      // Ball keeps its kind even when repeated. Continues never gets here, so opened_by_ still
      // names the cue that began the announcement.
      if (again && (kind == facts::Announce::Said || kind == facts::Announce::Expendable))
        kind = facts::Announce::Expendable;
      opened_by_ = name;
    }
    // The next ball can be named once this one has risen and the pace's wait is over.
    const uint64_t next_ball =
        kind == facts::Announce::Ball && pace_ms != 0 ? at + FrameOfMs(uint32_t{pace_ms} + facts::kBallRiseMs) : 0;
    // The announcement is opened before its clip is played, so that the clip falls under it.
    // next_ball is 0 for anything but a ball, and for a ball when no pace is given.
    mixer.Open(kind, at, next_ball);
  }
  return mixer.Play(sound.clip, sound.channel, at);
}

// An exact match wins; otherwise the first entry the directory yields that differs only in case.
// Folders match as well as files, which HostNoCase needs to walk down a path.
std::string FindNoCase(const std::string& dir, std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = std::filesystem::path(dir) / std::string(name);
  if (std::filesystem::exists(exact, ec)) return exact.string();
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameNoCase(it->path().filename().string(), name)) return it->path().string();
  }
  return {};
}

std::vector<float> ToMixerRate(const std::vector<float>& in, int from_rate) {
  const double ratio = static_cast<double>(kSoundRate) / from_rate;
  // The 16 extra samples leave room for rounding: at a ratio of 2, 1000 samples get space for
  // 2016. The resize below cuts the buffer to what was really produced.
  std::vector<float> out(static_cast<size_t>(static_cast<double>(in.size()) * ratio) + 16);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = static_cast<long>(in.size());
  data.data_out = out.data();
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = ratio;
  if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) return {};
  out.resize(static_cast<size_t>(data.output_frames_gen));
  return out;
}

namespace {

// A file's frames mixed down to mono, read block by block until its data
// ends or the clip is as long as a clip may be: the header's frame count is
// never trusted.
std::shared_ptr<const Clip> ReadClip(SNDFILE* file, const SF_INFO& info, std::string& why) {
  constexpr size_t kBlockFrames = 4096;
  const int rate = info.samplerate, channels = info.channels;
  // libsamplerate converts by a ratio of at most 256 either way.
  if (rate < kSoundRate / 256 + 1 || rate > kSoundRate * 256) {
    // Zero and negative rates end here too, so the conversion never divides by zero.
    why = "a sample rate of " + std::to_string(rate) + " Hz";
    return nullptr;
  }
  if (channels < 1 || channels > 256) {
    why = std::to_string(channels) + " channels";
    return nullptr;
  }
  // The limit is counted in the file's own frames, before conversion, so it means the same length
  // of time at any rate.
  const size_t most = size_t{kMaxClipSeconds} * static_cast<size_t>(rate);
  std::vector<float> block(kBlockFrames * static_cast<size_t>(channels));
  std::vector<float> mono;
  while (mono.size() < most) {
    const sf_count_t want = static_cast<sf_count_t>(std::min(kBlockFrames, most - mono.size()));
    const sf_count_t got = sf_readf_float(file, block.data(), want);
    // The end of the data and a read error both stop the loop, and the frames read so far are
    // kept.
    if (got <= 0) break;
    for (size_t f = 0; f < static_cast<size_t>(got); ++f) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += block[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      mono.push_back(sum / static_cast<float>(channels));
    }
  }
  if (mono.empty()) {
    why = "no sound in it";
    return nullptr;
  }
  // Trying one more frame tells a file that just fills the limit from one that goes on. Here why
  // is only a remark: the clip is still returned.
  if (mono.size() == most && sf_readf_float(file, block.data(), 1) > 0)
    why = "cut at " + std::to_string(kMaxClipSeconds) + " s";
  auto clip = std::make_shared<Clip>();
  clip->samples = rate == kSoundRate ? std::move(mono) : ToMixerRate(mono, rate);
  if (clip->samples.empty()) {
    why = "cannot bring it to " + std::to_string(kSoundRate) + " Hz";
    return nullptr;
  }
  return clip;
}

// libsndfile reading from bytes in memory.
struct Bytes {
  std::span<const uint8_t> data;
  sf_count_t at = 0;
};

sf_count_t BytesLength(void* user) { return static_cast<sf_count_t>(static_cast<Bytes*>(user)->data.size()); }

sf_count_t BytesSeek(sf_count_t offset, int whence, void* user) {
  Bytes& b = *static_cast<Bytes*>(user);
  const sf_count_t size = static_cast<sf_count_t>(b.data.size());
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? b.at : size;
  // The position is held within the data: with 100 bytes, 10 before the end gives 90, and 10 past
  // the end gives 100. BytesRead counts on this when it subtracts at from the size.
  b.at = std::clamp<sf_count_t>(base + offset, 0, size);
  return b.at;
}

sf_count_t BytesRead(void* out, sf_count_t count, void* user) {
  Bytes& b = *static_cast<Bytes*>(user);
  // With 100 bytes and at = 90, a request for 20 copies 10; at the end it copies none.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(b.data.size()) - b.at);
  std::copy_n(b.data.begin() + b.at, n, static_cast<uint8_t*>(out));
  b.at += n;
  return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the bytes are only opened for reading.
sf_count_t NoWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t BytesTell(void* user) { return static_cast<Bytes*>(user)->at; }

std::shared_ptr<const Clip> ReadAndClose(SNDFILE* file, const SF_INFO& info, std::string& why) {
  if (file == nullptr) {
    // With no handle to ask, a null argument gets libsndfile's reason for the failed open.
    why = sf_strerror(nullptr);
    return nullptr;
  }
  std::shared_ptr<const Clip> clip = ReadClip(file, info, why);
  sf_close(file);
  return clip;
}

}  // namespace

std::shared_ptr<const Clip> DecodeSoundFile(const std::string& path, std::string& why) {
  SF_INFO info{};
  // info is passed by reference, so ReadClip sees what sf_open filled in, whatever order the
  // arguments are evaluated in.
  return ReadAndClose(sf_open(path.c_str(), SFM_READ, &info), info, why);
}

std::shared_ptr<const Clip> DecodeSoundBytes(std::span<const uint8_t> bytes, std::string& why) {
  SF_VIRTUAL_IO io{BytesLength, BytesSeek, BytesRead, NoWrite, BytesTell};
  // io and b may live on the stack because the file is opened, read and closed before this
  // function returns.
  Bytes b{bytes};
  SF_INFO info{};
  return ReadAndClose(sf_open_virtual(&io, SFM_READ, &info, &b), info, why);
}

CueLibrary::CueLibrary(std::string pack_dir, std::function<void(const std::string&)> note)
    : pack_dir_(std::move(pack_dir)), note_(std::move(note)) {
  // The operator's files first: they are the ones heard.
  const std::string_view folder = facts::kCueFolder;
  // Up to its last backslash kCueFolder is a directory; what follows is the prefix its file names
  // must have. With no backslash, npos + 1 wraps to 0 and the whole string is the prefix.
  const size_t cut = folder.find_last_of('\\') + 1;
  const std::string operator_dir = HostNoCase(folder.substr(0, cut));
  if (!operator_dir.empty())
    for (std::string& f : CueFilesIn(operator_dir, folder.substr(cut))) to_read_.push_back(std::move(f));
  if (!pack_dir_.empty())
    for (std::string& f : CueFilesIn(pack_dir_, "")) to_read_.push_back(std::move(f));
  // Set before the thread starts, so that a WaitLoaded right after construction waits for the
  // first files.
  reading_ = !to_read_.empty();
  loader_ = std::thread([this] { LoadAll(); });
}

CueLibrary::~CueLibrary() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // A decode in progress is finished first; files still queued are left unread.
  loader_.join();
}

void CueLibrary::LoadAll() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !to_read_.empty(); });
    if (stop_) return;
    const std::string file = to_read_.front();
    to_read_.pop_front();
    // A file leaves the queue before it is decoded, so a Find in the meantime can queue it again.
    // The repeat is dropped here, and reading_ must still be updated or WaitLoaded could wait
    // forever.
    if (decoded_.contains(file)) {
      reading_ = !to_read_.empty();
      changed_.notify_all();
      continue;
    }
    // Decoding runs without the lock, so that Find and Loaded are not held up by a long file.
    lock.unlock();
    std::string why;
    std::shared_ptr<const Clip> clip = DecodeSoundFile(file, why);
    lock.lock();
    if (!why.empty()) notes_.push_back((clip ? "" : "cannot decode ") + file + ": " + why);
    if (clip && loaded_frames_ + clip->samples.size() > size_t{kMaxLoadedSeconds} * kSoundRate) {
      notes_.push_back("no room for " + file + ": " + std::to_string(kMaxLoadedSeconds / 60) + " min of sound are read");
      clip = nullptr;
    }
    if (clip) loaded_frames_ += clip->samples.size();
    // A null clip is stored too: it marks the file as done, so it is not read again and nobody
    // goes on waiting for it.
    decoded_.emplace(file, std::move(clip));
    reading_ = !to_read_.empty();
    changed_.notify_all();
  }
}

void CueLibrary::SayNotes() {
  std::vector<std::string> notes;
  {
    std::lock_guard lock(mutex_);
    // The notes are taken out under the lock and said after it is released, so note_ may itself
    // call Note without a deadlock.
    notes.swap(notes_);
  }
  if (note_)
    for (const std::string& line : notes) note_(line);
}

void CueLibrary::Note(std::string line) {
  std::lock_guard lock(mutex_);
  notes_.push_back(std::move(line));
}

CueSound CueLibrary::Find(std::string_view cue_path) {
  SayNotes();
  CueSound sound;
  sound.channel = ChannelOf(cue_path);
  sound.file = HostFileNoCase(cue_path);
  if (sound.file.empty() && !pack_dir_.empty()) sound.file = FindNoCase(pack_dir_, CueFileName(cue_path));
  if (sound.file.empty()) return sound;
  std::lock_guard lock(mutex_);
  // An entry with a null clip is a file that could not be used: the sound comes back silent but
  // not loading.
  if (const auto it = decoded_.find(sound.file); it != decoded_.end()) {
    sound.clip = it->second;
    return sound;
  }
  sound.loading = true;
  // A file named again while it is queued is not added twice.
  if (std::find(to_read_.begin(), to_read_.end(), sound.file) == to_read_.end()) {
    to_read_.push_back(sound.file);
    reading_ = true;
    changed_.notify_all();
  }
  return sound;
}

// The order of choice is the operator's sentence, the operator's cue, the pack's sentence, the
// pack's cue. An operator who replaced only the plain cue therefore still hears that file, even if
// the pack has the fuller sentence.
CueSound CueLibrary::FindSaid(std::string_view cue_path, std::string_view said_name) {
  const std::string said_path = facts::kCueFolder + std::string(said_name);
  const bool operators_sentence = !HostFileNoCase(said_path).empty();
  const bool operators_cue = !HostFileNoCase(cue_path).empty();
  const bool packs_sentence = !pack_dir_.empty() && !FindNoCase(pack_dir_, CueFileName(said_path)).empty();
  if (operators_sentence || (!operators_cue && packs_sentence)) return Find(said_path);
  return Find(cue_path);
}

// Two kinds of nothing: nullopt means not read yet, a null clip inside means read but unusable.
// DevicePlayer::PlayReady waits on the first and goes on in silence with the second.
std::optional<std::shared_ptr<const Clip>> CueLibrary::Loaded(const std::string& file) {
  std::lock_guard lock(mutex_);
  const auto it = decoded_.find(file);
  if (it == decoded_.end()) return std::nullopt;
  return it->second;
}

void CueLibrary::WaitLoaded() {
  {
    std::unique_lock lock(mutex_);
    // reading_ is tested and not the queue, because the queue is already empty while the last file
    // is being decoded.
    changed_.wait(lock, [this] { return !reading_; });
  }
  SayNotes();
}

}  // namespace tahlos
