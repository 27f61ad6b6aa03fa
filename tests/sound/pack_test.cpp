// The sound pack the build makes: a file with sound in it for every cue the
// show can name, each ball's call short enough to end before the next ball,
// the letters and figures said as the caller says them, all at one
// loudness, the same bytes on
// every build, installed beside the program.
#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cue_names.h"
#include "platform/sound/sound_library.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;

const std::string kPack = std::string(TAHLOS_BINARY_DIR) + "/sounds";

struct Wave {
  SF_INFO info{};
  std::vector<float> samples;
  double Ms() const { return 1000.0 * static_cast<double>(samples.size()) / info.samplerate; }
  // Root mean square level from..to ms.
  double Rms(double from_ms, double to_ms) const {
    const size_t a = static_cast<size_t>(from_ms * info.samplerate / 1000);
    const size_t b = std::min(samples.size(), static_cast<size_t>(to_ms * info.samplerate / 1000));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += samples[i] * samples[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
  }
};

Wave Read(const std::string& path) {
  Wave w;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
  if (f == nullptr) return w;
  w.samples.resize(static_cast<size_t>(w.info.frames * w.info.channels));
  sf_readf_float(f, w.samples.data(), w.info.frames);
  sf_close(f);
  return w;
}

Wave PackFile(const std::string& name) {
  const std::string file = FindNoCase(kPack, name);
  return file.empty() ? Wave{} : Read(file);
}

TEST(SoundPack, EveryCueTheShowCanNameHasSoundInIt) {
  for (const std::string& name : test::AllCueNames()) {
    const Wave w = PackFile(name);
    ASSERT_FALSE(w.samples.empty()) << name << " is missing or no WAV";
    EXPECT_EQ(w.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
    EXPECT_EQ(w.info.samplerate, kSoundRate) << name;
    EXPECT_EQ(w.info.channels, 1) << name;
    EXPECT_GT(w.Rms(0, w.Ms()), 0.03) << name << " is (nearly) silent";
    EXPECT_LT(w.Ms(), test::IsEffectName(name) ? 3000 : 2500) << name;
  }
}

// At the starting pace a ball is drawn every 1000 ms plus the 250 ms or so of
// its rise; its letter and number words must be said by then.
TEST(SoundPack, EachBallIsCalledBeforeTheNextOneRises) {
  const char letters[] = "BINGO";
  for (int n = 1; n <= 100; ++n) {
    std::vector<std::string> words = {std::string("snd") + letters[(n - 1) / 20] + ".WAV"};
    if (n <= 20) {
      words.push_back("snd" + std::to_string(n) + ".WAV");
    } else {
      words.push_back("snd" + std::to_string(n / 10) + "0.WAV");
      if (n % 10 != 0) words.push_back("snd" + std::to_string(n % 10) + ".WAV");
    }
    double ms = 0;
    for (const std::string& w : words) ms += PackFile(w).Ms();
    EXPECT_LT(ms, 1250) << "ball " << n;
  }
}

// A program found on PATH, empty when there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (size_t from = 0; from <= dirs.size();) {
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = dirs.substr(from, to - from) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
}

// How espeak-ng's Czech voice reads each word's text, as phonemes: the
// letters as a caller names them (never "dlouhé í"), the figures as the
// screen names them.
TEST(SoundPack, TheLettersAndFiguresAreSaidAsTheCallerSaysThem) {
  const std::string espeak = OnPath("espeak-ng");
  ASSERT_FALSE(espeak.empty()) << "espeak-ng is not on PATH";
  test::RunOptions words;
  words.args = {"--words"};
  const test::RunResult listed = test::RunProgram(TAHLOS_MAKE_PACK, words);
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::map<std::string, std::string> text;
  std::istringstream in(listed.out);
  for (std::string line; std::getline(in, line);) text[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  struct Case {
    const char* file;
    const char* phonemes;
  };
  const Case cases[] = {
      {"b.wav", "b'e:"}, {"i.wav", "'i:"}, {"n.wav", "'en"}, {"g.wav", "g'e:"}, {"o.wav", "'o:"},
      {"cen_kriz.wav", "ts'entRov,ani: kR^'i:S"}, {"dia_kriz.wav", "d'ijag,ona:ln^i: kR^'i:S"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(text.contains(c.file)) << c.file;
    test::RunOptions say;
    say.args = {"-v", "cs", "-x", "-q", text[c.file]};
    const test::RunResult read = test::RunProgram(espeak, say);
    ASSERT_EQ(read.status, 0) << read.err;
    std::string phonemes = read.out;
    phonemes.erase(0, phonemes.find_first_not_of(" \n"));
    phonemes.erase(phonemes.find_last_not_of(" \n") + 1);
    EXPECT_EQ(phonemes, c.phonemes) << c.file << " says \"" << text[c.file] << "\"";
  }
}

// EBU R 128 integrated loudness (LUFS) of a clip heard over and over for a
// second at least: a word is shorter than the measure's 400 ms blocks.
double Loudness(const Wave& w) {
  ebur128_state* st = ebur128_init(1, static_cast<unsigned long>(w.info.samplerate), EBUR128_MODE_I);
  for (size_t fed = 0; fed < static_cast<size_t>(w.info.samplerate); fed += w.samples.size())
    ebur128_add_frames_float(st, w.samples.data(), w.samples.size());
  double lufs = -HUGE_VAL;
  ebur128_loudness_global(st, &lufs);
  ebur128_destroy(&st);
  return lufs;
}

// Every word of the caller at -18 LUFS, every effect at -21, none peaking
// above -1 dBFS: a word that would is as loud as its peak lets it be.
TEST(SoundPack, EveryWordIsAsLoudAsTheNext) {
  for (const std::string& name : test::AllCueNames()) {
    const Wave w = PackFile(name);
    ASSERT_FALSE(w.samples.empty()) << name;
    float peak = 0;
    for (float v : w.samples) peak = std::max(peak, std::fabs(v));
    const double target = test::IsEffectName(name) ? -21.0 : -18.0;
    const double lufs = Loudness(w);
    EXPECT_LE(peak, 0.8901f) << name;
    if (peak < 0.885f) {
      EXPECT_NEAR(lufs, target, 0.3) << name;
    } else {
      EXPECT_LT(lufs, target + 0.3) << name;
      EXPECT_GT(lufs, target - 6.0) << name << " is held far below the others by its peak";
    }
  }
}

TEST(SoundPack, ApplauseRisesAndFades) {
  const Wave w = PackFile("sndpotlesk.wav");
  ASSERT_GE(w.Ms(), 2000);
  ASSERT_LE(w.Ms(), 3000);
  const double middle = w.Rms(w.Ms() / 2 - 300, w.Ms() / 2 + 300);
  EXPECT_LT(w.Rms(0, 150), middle / 2);
  EXPECT_LT(w.Rms(w.Ms() - 150, w.Ms()), middle / 2);
}

TEST(SoundPack, SameBytesEveryTime) {
  const std::string dir = test::MakeTempDir() + "/pack";
  test::RunOptions options;
  options.args = {dir};
  const test::RunResult made = test::RunProgram(TAHLOS_MAKE_PACK, options);
  ASSERT_EQ(made.status, 0) << made.err;
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(kPack)) {
    ++files;
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(test::ReadWholeFile(entry.path().string()) == test::ReadWholeFile(dir + "/" + name)) << name;
  }
  EXPECT_EQ(files, static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())));
}

// Installed, the program finds the pack under its prefix: with no files of
// the operator's, the track of a show is the pack's and not silence.
TEST(SoundPack, TheInstalledProgramHearsItsPack) {
  const std::string dir = test::MakeTempDir();
  test::RunOptions install;
  install.args = {"--install", TAHLOS_BINARY_DIR, "--prefix", dir + "/prefix"};
  const test::RunResult installed = test::RunProgram(TAHLOS_CMAKE_COMMAND, install);
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_TRUE(fs::exists(dir + "/prefix/share/tahlos/sounds/sndpotlesk.wav"));
  fs::create_directories(dir + "/empty");
  auto track = [&](const std::string& program, const std::string& name) {
    test::RunOptions run;
    run.cwd = dir;
    run.args = {"2", "tickets.bin", "init"};
    run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "5"},
               {"TAHLOS_TIMEOUT_MS", "20000"}, {"TAHLOS_DRIVE_D", dir + "/empty"},
               {"TAHLOS_AUDIO", dir + "/" + name}};
    const test::RunResult result = test::RunProgram(program, run);
    EXPECT_EQ(result.status, 3) << result.err;
    return Read(dir + "/" + name);
  };
  const Wave from_install = track(dir + "/prefix/bin/tahlos", "installed.wav");
  const Wave from_build = track(test::TahlosBinary(), "built.wav");
  EXPECT_GT(from_install.Rms(0, from_install.Ms()), 0.01);
  EXPECT_TRUE(from_install.samples == from_build.samples);
}

}  // namespace
}  // namespace tahlos
