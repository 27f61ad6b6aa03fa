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
#include "platform/sound/caller_words.h"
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

// The caller's own words: the duel's pair, every waiting count, and each
// letter and ball number said slowly.
std::vector<std::string> CallersOwnNames() {
  std::vector<std::string> names = {std::string("snd") + facts::kPlaysPair};
  for (int n = 1; n <= facts::kMostTickets; ++n) names.push_back("snd" + WaitingCountCue(static_cast<uint8_t>(n)));
  for (const std::string& name : test::AllCueNames()) {
    const std::string stem = name.substr(3, name.find('.') - 3);
    const bool letter = stem.size() == 1 && std::string("BINGO").find(stem[0]) != std::string::npos;
    const bool ball_number = name.ends_with(".WAV") && stem.find_first_not_of("0123456789") == std::string::npos;
    if (letter || ball_number) names.push_back("snd" + std::string(facts::kSlowPrefix) + name.substr(3));
  }
  return names;
}

std::vector<std::string> EveryPackName() {
  std::vector<std::string> names = test::AllCueNames();
  for (std::string& n : CallersOwnNames()) names.push_back(std::move(n));
  return names;
}

TEST(SoundPack, EveryCueTheShowCanNameHasSoundInIt) {
  for (const std::string& name : EveryPackName()) {
    const Wave w = PackFile(name);
    ASSERT_FALSE(w.samples.empty()) << name << " is missing or no WAV";
    EXPECT_EQ(w.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << name;
    EXPECT_EQ(w.info.samplerate, kSoundRate) << name;
    EXPECT_EQ(w.info.channels, 1) << name;
    EXPECT_GT(w.Rms(0, w.Ms()), 0.03) << name << " is (nearly) silent";
    EXPECT_LT(w.Ms(), test::IsEffectName(name) ? 3000 : 2500) << name;
  }
}

// A ball's call at each speed: its letter, the pause, its number's words (ms).
double CallMs(char letter, int n, const std::string& prefix) {
  double ms = PackFile("snd" + prefix + letter + ".WAV").Ms() + facts::kLetterPauseMs;
  for (const std::string& word : BallNumberCues(static_cast<uint8_t>(n))) ms += PackFile("snd" + prefix + word).Ms();
  return ms;
}

// At the starting pace a ball is drawn every 1000 ms plus the 250 ms or so of
// its rise; its quick call (whatever the letter) must be said by then. The
// slow call is a tenth slower at least, and at the starting pace most
// balls leave room for it.
TEST(SoundPack, EachBallIsCalledBeforeTheNextOneRises) {
  int slow_fits = 0;
  for (int n = 1; n <= 100; ++n) {
    for (char letter : std::string("BINGO")) {
      const double quick = CallMs(letter, n, ""), slow = CallMs(letter, n, facts::kSlowPrefix);
      EXPECT_LT(quick, 1000 + facts::kBallRiseMs) << letter << " " << n;
      EXPECT_GT(slow - facts::kLetterPauseMs, (quick - facts::kLetterPauseMs) * 1.1) << letter << " " << n;
      slow_fits += slow <= 1000 + facts::kBallRiseMs - facts::kCallMarginMs;
    }
  }
  EXPECT_GT(slow_fits, 250) << "of 500 calls";
}

// Every synthesised effect fades to silence where it ends: no cut.
TEST(SoundPack, EveryEffectFadesOutToSilence) {
  for (const std::string& name : test::AllCueNames()) {
    if (!test::IsEffectName(name)) continue;
    const Wave w = PackFile(name);
    ASSERT_GT(w.Ms(), 300) << name;
    float tail = 0;
    for (size_t i = w.samples.size() - static_cast<size_t>(w.info.samplerate / 100); i < w.samples.size(); ++i)
      tail = std::max(tail, std::fabs(w.samples[i]));
    EXPECT_LT(tail, 0.001f) << name << " ends at " << 20 * std::log10(tail) << " dBFS";
    EXPECT_LT(w.Rms(w.Ms() - 50, w.Ms()), w.Rms(w.Ms() - 300, w.Ms() - 250) / 4) << name;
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
// screen names them, the waiting count with its verb and noun.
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
      // The verb and the noun follow the count; the duel's pair is plural.
      {"cekaji1.wav", "n'abiNgo tS'eka: j'eden l'os"}, {"cekaji3.wav", "n'abiNgo tS'ekaji: tR^'i l'osi"},
      {"cekaji5.wav", "n'abiNgo tS'eka: pj'et l'osu:"}, {"soutezilosy.wav", "s'oUceZi: l'osi"},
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
  for (const std::string& name : EveryPackName()) {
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
