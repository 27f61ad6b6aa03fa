// TAHLOS_AUDIO in the headless program: the track of a whole seeded show
// holds each cue's sound where the cue log and the voice's queue put it, the
// same bytes for the same seed, and the show is the same with it as without.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cue_names.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using test::Lower;

constexpr int kRate = 44100;

std::vector<float> ToneClip(int index, bool effect) {
  const int ms = effect ? 250 : 120 + (index % 9) * 23;
  const double freq = 300.0 + 17.0 * index;
  std::vector<float> samples(static_cast<size_t>(ms) * kRate / 1000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>((effect ? 0.2 : 0.3) * std::sin(2 * M_PI * freq * static_cast<double>(i) / kRate));
  return samples;
}

void WriteFloatWav(const std::string& path, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path;
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

std::vector<int16_t> ReadTrack(const std::string& path, SF_INFO& info) {
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return {};
  std::vector<int16_t> out(static_cast<size_t>(info.frames));
  sf_readf_short(f, out.data(), info.frames);
  sf_close(f);
  return out;
}

std::vector<std::pair<uint32_t, std::string>> ReadCueLog(const std::string& path) {
  std::vector<std::pair<uint32_t, std::string>> cues;
  std::istringstream in(test::ReadWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    cues.emplace_back(static_cast<uint32_t>(std::stoul(line.substr(0, tab))), line.substr(tab + 1));
  }
  return cues;
}

class ShowTrack : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    // The operator's own files: a tone for each cue, named in lower case in
    // an upper-case folder, where the show asks for "d:\tp70\sndPOZOR.WAV".
    std::filesystem::create_directories(dir_ + "/drive/TP70");
    int index = 0;
    for (const std::string& name : test::AllCueNames()) {
      const bool effect = test::IsEffectName(name);
      clips_[Lower(name)] = ToneClip(index++, effect);
      WriteFloatWav(dir_ + "/drive/TP70/" + Lower(name), clips_[Lower(name)]);
    }
    // One broken file: silent, named once, never a stop.
    test::WriteWholeFile(dir_ + "/drive/TP70/sndb.wav", "RIFF this is no wave file");
    clips_.erase("sndb.wav");
  }

  test::RunResult Show(const std::string& tag, bool audio) {
    test::RunOptions options;
    options.cwd = dir_;
    options.args = {"20", "tickets-" + tag + ".bin", "init"};
    options.env = {{"TAHLOS_VIDEO", "headless"},  {"TAHLOS_OPERATOR", "auto"},
                   {"TAHLOS_SEED", "4242"},       {"TAHLOS_DRIVE_D", dir_ + "/drive"},
                   {"TAHLOS_CUELOG", dir_ + "/cues-" + tag + ".txt"},
                   {"TAHLOS_SHOTS", dir_ + "/shots-" + tag},
                   {"TAHLOS_VOLUME", "50"},
                   {"TAHLOS_AUDIO", audio ? std::optional<std::string>(dir_ + "/" + tag + ".wav") : std::nullopt}};
    return test::RunProgram(test::TahlosBinary(), options);
  }

  // What the track must hold: each effect at its cue's frame, each word at
  // its frame or when the word before it has ended, unless that is more
  // than 2 s late.
  std::vector<float> Expected(const std::vector<std::pair<uint32_t, std::string>>& cues, size_t frames,
                              int& dropped) {
    std::vector<float> mix(frames, 0.0f);
    std::vector<std::pair<uint64_t, const std::vector<float>*>> voice, effects;
    uint64_t voice_free = 0;
    dropped = 0;
    for (const auto& [ms, path] : cues) {
      const std::string name = Lower(path.substr(path.rfind('\\') + 1));
      const uint64_t at = (uint64_t{ms} * kRate + 500) / 1000;
      auto it = clips_.find(name);
      if (it == clips_.end()) continue;
      if (test::IsEffectName(name)) {
        effects.emplace_back(at, &it->second);
        continue;
      }
      const uint64_t start = std::max(at, voice_free);
      if (start - at > 2000u * kRate / 1000) {
        ++dropped;
        continue;
      }
      voice.emplace_back(start, &it->second);
      voice_free = start + it->second.size();
    }
    for (const auto* list : {&voice, &effects})
      for (const auto& [start, clip] : *list)
        for (size_t i = 0; i < clip->size() && start + i < frames; ++i) mix[start + i] += (*clip)[i];
    return mix;
  }

  std::string dir_;
  std::map<std::string, std::vector<float>> clips_;
};

TEST_F(ShowTrack, EveryCueSoundsWhereTheLogAndTheQueuePutIt) {
  const test::RunResult run = Show("a", true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "sound: cannot decode " + dir_ + "/drive/TP70/sndb.wav: " +
                         "Format not recognised.\n");
  SF_INFO info{};
  const std::vector<int16_t> track = ReadTrack(dir_ + "/a.wav", info);
  ASSERT_FALSE(track.empty());
  EXPECT_EQ(info.samplerate, kRate);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

  const auto cues = ReadCueLog(dir_ + "/cues-a.txt");
  ASSERT_GT(cues.size(), 300u);
  // The track lasts as long as the show: the last cue comes 3 s before its end.
  EXPECT_EQ(track.size(), (uint64_t{cues.back().first + 3000} * kRate + 500) / 1000);
  int dropped = 0;
  const std::vector<float> expected = Expected(cues, track.size(), dropped);
  size_t wrong = 0, first_wrong = 0, loud = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    const long want = std::lround(std::clamp(expected[i] * 0.5f, -1.0f, 1.0f) * 32767.0f);
    if (std::abs(want - track[i]) > 1 && wrong++ == 0) first_wrong = i;
    if (std::abs(track[i]) > 3000) ++loud;
  }
  EXPECT_EQ(wrong, 0u) << "first at frame " << first_wrong << " (" << first_wrong * 1000.0 / kRate << " ms)";
  EXPECT_GT(loud, track.size() / 20) << "the track is nearly silent";
}

TEST_F(ShowTrack, SameSeedSameBytesAndTheSameShowWithoutIt) {
  const test::RunResult a = Show("a", true);
  const test::RunResult b = Show("b", true);
  const test::RunResult c = Show("c", false);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  ASSERT_EQ(c.status, 0) << c.err;
  const std::string track = test::ReadWholeFile(dir_ + "/a.wav");
  ASSERT_GT(track.size(), 1000000u);
  EXPECT_TRUE(track == test::ReadWholeFile(dir_ + "/b.wav"));
  const std::string cues = test::ReadWholeFile(dir_ + "/cues-a.txt");
  EXPECT_EQ(cues, test::ReadWholeFile(dir_ + "/cues-c.txt"));
  const std::string shot = test::ReadWholeFile(dir_ + "/shots-a/exit.png");
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(shot == test::ReadWholeFile(dir_ + "/shots-c/exit.png"));
  // Nothing of the writing is left beside the track.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(ShowTrack, AnUnwritableTrackIsOneLineAtTheEnd) {
  test::RunOptions options;
  options.cwd = dir_;
  options.args = {"3", "tickets.bin", "init"};
  options.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "1"},
                 {"TAHLOS_TIMEOUT_MS", "20000"}, {"TAHLOS_CUELOG", dir_ + "/cues.txt"},
                 {"TAHLOS_AUDIO", dir_ + "/no/such/folder/show.wav"}};
  const test::RunResult run = test::RunProgram(test::TahlosBinary(), options);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "headless timeout after 20000 ms (TAHLOS_TIMEOUT_MS)\nTAHLOS_AUDIO: cannot write '" + dir_ +
                         "/no/such/folder/show.wav': No such file or directory\n");
  // The show went on to its timeout all the same.
  EXPECT_GT(ReadCueLog(dir_ + "/cues.txt").size(), 10u);
}

}  // namespace
}  // namespace tahlos
