// The caller's own sentences in a whole seeded show (TAHLOS_AUDIO): the bell
// duel's two contestants are "Soutěží losy" and one ticket is "Soutěží los";
// every change of the waiting count is said with that count, never as the
// bare "Na bingo čekají". The operator's files give each of these a tone of
// its own and every other cue silence, so the track's tones, in order, are
// what the caller said; the expected ones follow from the cue log and the
// tickets file (a waiting count may give way to a ball's call, whole, as
// the caller's rule says). And the rule that picks a file: the operator's sentence,
// else the operator's own cue, else the pack's sentence, else the cue.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cue_names.h"
#include "platform/sound/caller_words.h"
#include "support/sound_file.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

constexpr int kRate = 44100;
constexpr double kPlaysOne = 400, kPlaysTwo = 600, kWaitingBare = 800;
double WaitingTone(int count) { return 1000.0 + 50.0 * count; }

void WriteTone(const std::string& path, double freq) {
  std::vector<float> s(static_cast<size_t>(kRate / 5));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = freq > 0 ? 0.3f * static_cast<float>(std::sin(2 * M_PI * freq * static_cast<double>(i) / kRate)) : 0.0f;
  ASSERT_TRUE(test::WriteSoundFile(path, s, kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16)) << path;
}

// The tones of the track in order: each stretch of sound (apart from the
// next by 100 zero samples at least) measured by its zero crossings.
std::vector<double> TonesOf(const std::vector<int16_t>& track) {
  std::vector<double> tones;
  size_t i = 0;
  while (i < track.size()) {
    while (i < track.size() && track[i] == 0) ++i;
    if (i >= track.size()) break;
    const size_t from = i;
    size_t zeros = 0;
    while (i < track.size() && zeros < 100) zeros = track[i++] == 0 ? zeros + 1 : 0;
    const size_t n = std::min<size_t>(i - zeros - from, kRate / 10);
    int crossings = 0;
    for (size_t k = from; k + 1 < from + n; ++k) crossings += (track[k] < 0) != (track[k + 1] < 0);
    tones.push_back(std::round(crossings / 2.0 * kRate / static_cast<double>(n) / 50.0) * 50.0);
  }
  return tones;
}

std::vector<std::string> CueNames(const std::string& log) {
  std::vector<std::string> names;
  std::istringstream in(test::ReadWholeFile(log));
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(line.rfind('\\') + 1 + 3));
  return names;
}

bool IsNumber(const std::string& name) {
  return name.size() > 4 && name.ends_with(".WAV") && name.find_first_not_of("0123456789") == name.size() - 4;
}

// What the caller should say, in order, from the cue log: a contestant's
// sentence by whether "a" joins a second ticket; a waiting count as the
// tickets with 24 of their 25 numbers drawn (by letter and number).
std::vector<double> ExpectedTones(const std::vector<std::string>& cues, const std::string& tickets_file) {
  const std::string tickets = test::ReadWholeFile(tickets_file);
  const std::string letters = "BINGO";
  std::array<std::array<bool, 256>, 5> drawn{};
  std::vector<double> tones;
  for (size_t i = 0; i < cues.size(); ++i) {
    const std::string& c = cues[i];
    if (c.size() == 5 && c.ends_with(".WAV") && letters.find(c[0]) != std::string::npos) {
      int number = 0;
      for (size_t k = i + 1; k < cues.size() && k <= i + 2 && IsNumber(cues[k]); ++k) number += std::stoi(cues[k]);
      drawn[letters.find(c[0])][static_cast<size_t>(number)] = true;
    } else if (c == "soutezi.WAV") {
      tones.push_back(i + 3 < cues.size() && cues[i + 2] == "a.WAV" ? kPlaysTwo : kPlaysOne);
    } else if (c == "cekajici.wav") {
      int waiting = 0;
      for (size_t t = 0; t + 25 <= tickets.size() && t / 25 < 20; t += 25) {
        int marked = 0;
        for (size_t f = 0; f < 25; ++f) marked += drawn[f / 5][static_cast<uint8_t>(tickets[t + f])];
        waiting += marked == 24;
      }
      tones.push_back(WaitingTone(waiting));
    }
  }
  return tones;
}

TEST(CallerWords, ContestantsAndTheWaitingCountAreSaidWhole) {
  const std::string dir = test::MakeTempDir();
  const std::string tp70 = dir + "/drive/tp70/";
  std::filesystem::create_directories(tp70);
  for (const std::string& name : test::AllCueNames()) {
    const std::string lower = test::Lower(name);
    const double tone = lower == "sndsoutezi.wav" ? kPlaysOne : lower == "sndcekajici.wav" ? kWaitingBare : 0;
    WriteTone(tp70 + name, tone);
  }
  WriteTone(tp70 + "snd" + facts::kPlaysPair, kPlaysTwo);
  for (int n = 1; n <= facts::kMostTickets; ++n) WriteTone(tp70 + "snd" + WaitingCountCue(static_cast<uint8_t>(n)), WaitingTone(n));

  test::RunOptions run;
  run.cwd = dir;
  run.args = {"20", "tickets.bin", "init"};
  run.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", "9"},
             {"TAHLOS_JOURNAL", "off"},    {"TAHLOS_DRIVE_D", dir + "/drive"},
             {"TAHLOS_CUELOG", dir + "/cues.txt"}, {"TAHLOS_AUDIO", dir + "/show.wav"}};
  const test::RunResult result = test::RunProgram(test::TahlosBinary(), run);
  ASSERT_EQ(result.status, 0) << result.err;

  const std::vector<double> expected = ExpectedTones(CueNames(dir + "/cues.txt"), dir + "/tickets.bin");
  // The show has both kinds of contestants and several waiting counts.
  EXPECT_GT(std::count(expected.begin(), expected.end(), kPlaysTwo), 0);
  EXPECT_GT(std::count(expected.begin(), expected.end(), kPlaysOne), 0);
  EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](double t) { return t > kWaitingBare; }), 2);
  // Heard in order, none wrong; a waiting count gives way to a ball's call
  // that is due (the caller's rule), so some are missing, never the
  // contestants.
  const std::vector<double> heard = TonesOf(test::ReadTrackFile(dir + "/show.wav"));
  size_t matched = 0;
  for (double tone : heard) {
    while (matched < expected.size() && expected[matched] != tone) ++matched;
    ASSERT_LT(matched, expected.size()) << "a tone of " << tone << " Hz heard where none was due";
    ++matched;
  }
  EXPECT_GT(std::count_if(heard.begin(), heard.end(), [](double t) { return t > kWaitingBare; }), 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), kPlaysTwo), std::count(expected.begin(), expected.end(), kPlaysTwo));
  EXPECT_EQ(std::count(heard.begin(), heard.end(), kPlaysOne), std::count(expected.begin(), expected.end(), kPlaysOne));
}

// Which file the caller says for a sentence: the operator's files first,
// the sentence before the cue, then the pack's, the sentence before the cue.
TEST(CallerWords, TheOperatorsFilesComeFirstTheSentenceBeforeTheCue) {
  struct Case {
    const char* what;
    bool operators_sentence, operators_cue, packs_sentence;
    const char* heard;  // whose file: "operator" or "pack", "sentence" or "cue"
  };
  const Case cases[] = {
      {"all there", true, true, true, "operator sentence"},
      {"the operator's cue beats the pack's sentence", false, true, true, "operator cue"},
      {"the operator's sentence alone", true, false, false, "operator sentence"},
      {"the pack's sentence", false, false, true, "pack sentence"},
      {"nothing but the pack's cue", false, false, false, "pack cue"},
  };
  for (const Case& c : cases) {
    // Drive D is the current folder here: the operator's files in its tp70.
    const std::string dir = test::MakeTempDir();
    std::filesystem::create_directories(dir + "/tp70");
    std::filesystem::create_directories(dir + "/pack");
    const std::string sentence = std::string("snd") + facts::kPlaysPair, cue = "sndsoutezi.WAV";
    WriteTone(dir + "/pack/" + cue, 300);
    if (c.packs_sentence) WriteTone(dir + "/pack/" + sentence, 300);
    if (c.operators_cue) WriteTone(dir + "/tp70/" + cue, 300);
    if (c.operators_sentence) WriteTone(dir + "/tp70/" + sentence, 300);
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string file;
    {
      CueLibrary library(dir + "/pack", nullptr);
      file = library.FindSaid("d:\\tp70\\sndsoutezi.WAV", facts::kPlaysPair).file;
    }
    std::filesystem::current_path(was);
    const CueSound heard{nullptr, Channel::Voice, file, false};
    const std::string whose = heard.file.find("/pack/") == std::string::npos ? "operator" : "pack";
    const std::string what = heard.file.ends_with(sentence) ? "sentence" : "cue";
    EXPECT_EQ(whose + " " + what, c.heard) << c.what << ": " << heard.file;
  }
}

}  // namespace
}  // namespace tahlos
