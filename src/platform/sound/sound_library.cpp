#include "platform/sound/sound_library.h"

#include <samplerate.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "facts/show_facts.h"
#include "platform/io/files.h"

namespace tahlos {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Maps a DOS path's folders onto the host, each name found without regard to
// case; empty when a folder is missing.
std::string HostFileNoCase(std::string_view cue_path) {
  const std::string exact = HostPath(cue_path);
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  const std::string root = HostPath("d:\\");
  std::string dir = root.empty() ? "." : root;
  std::string_view rest = cue_path.substr(std::min<size_t>(cue_path.size(), 3));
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
  return std::filesystem::is_regular_file(dir, ec) ? dir : std::string();
}

}  // namespace

std::string_view CueFileName(std::string_view cue_path) {
  const size_t slash = cue_path.find_last_of("\\/");
  return slash == std::string_view::npos ? cue_path : cue_path.substr(slash + 1);
}

Channel ChannelOf(std::string_view cue_path) {
  const std::string_view folder = facts::kCueFolder;
  if (!cue_path.starts_with(folder)) return Channel::Voice;
  return facts::KindOf(cue_path.substr(folder.size())) == facts::CueKind::Effect ? Channel::Effects : Channel::Voice;
}

std::optional<long> Announcer::Play(Mixer& mixer, const CueSound& sound, std::string_view cue_path, uint64_t at) {
  if (sound.channel == Channel::Voice) {
    const std::string_view folder = facts::kCueFolder;
    const std::string_view name = cue_path.starts_with(folder) ? cue_path.substr(folder.size()) : cue_path;
    facts::Announce kind = facts::AnnouncementOf(name, opened_by_);
    if (kind != facts::Announce::Continues) {
      const bool again = name == opened_by_;
      if (again && (kind == facts::Announce::Said || kind == facts::Announce::Expendable))
        kind = facts::Announce::Expendable;
      opened_by_ = name;
    }
    mixer.Open(kind, at);
  }
  return mixer.Play(sound.clip, sound.channel, at);
}

std::string FindNoCase(const std::string& dir, std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = std::filesystem::path(dir) / std::string(name);
  if (std::filesystem::exists(exact, ec)) return exact.string();
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameNoCase(it->path().filename().string(), name)) return it->path().string();
  }
  return {};
}

std::string DefaultPackDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "sounds";
  const std::filesystem::path dir = exe.parent_path();
  if (std::filesystem::is_directory(dir / "sounds", ec)) return (dir / "sounds").string();
  return (dir.parent_path() / "share" / "tahlos" / "sounds").string();
}

std::vector<float> ToMixerRate(const std::vector<float>& in, int from_rate) {
  const double ratio = static_cast<double>(kSoundRate) / from_rate;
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

std::shared_ptr<const Clip> DecodeSoundFile(const std::string& path, std::string& why) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    why = sf_strerror(nullptr);
    return nullptr;
  }
  std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  if (info.channels < 1 || info.samplerate < 1 || read < 0) {
    why = "no sound in it";
    return nullptr;
  }
  std::vector<float> mono(static_cast<size_t>(read));
  for (size_t f = 0; f < mono.size(); ++f) {
    float sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += frames[f * static_cast<size_t>(info.channels) + c];
    mono[f] = sum / static_cast<float>(info.channels);
  }
  auto clip = std::make_shared<Clip>();
  clip->samples = info.samplerate == kSoundRate ? std::move(mono) : ToMixerRate(mono, info.samplerate);
  return clip;
}

CueLibrary::CueLibrary(std::string pack_dir, std::function<void(const std::string&)> note)
    : pack_dir_(std::move(pack_dir)), note_(std::move(note)) {}

CueSound CueLibrary::Find(std::string_view cue_path) {
  const std::string_view name = CueFileName(cue_path);
  CueSound sound;
  sound.channel = ChannelOf(cue_path);
  std::string file = HostFileNoCase(cue_path);
  if (file.empty() && !pack_dir_.empty()) file = FindNoCase(pack_dir_, name);
  if (!file.empty()) sound.clip = Load(file);
  return sound;
}

std::shared_ptr<const Clip> CueLibrary::Load(const std::string& file) {
  if (auto it = decoded_.find(file); it != decoded_.end()) return it->second;
  std::string why;
  std::shared_ptr<const Clip> clip = DecodeSoundFile(file, why);
  if (!clip && note_) note_("cannot decode " + file + ": " + why);
  decoded_.emplace(file, clip);
  return clip;
}

}  // namespace tahlos
