// The caller's announcements over whole shows: thirty seeded headless shows'
// cue logs played through the mixer with the pack's voice, on the track's
// clock. The winners are never dropped, hardly a ball's call is, the voice
// never says a ball once a newer one is on the screen, and each announcement
// is heard whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "support/subprocess.h"

namespace tahlos {
namespace {

using facts::Announce;

const std::string kPack = std::string(TAHLOS_BINARY_DIR) + "/sounds";

std::vector<std::pair<uint32_t, std::string>> ShowCues(const std::string& dir, int seed, int tickets) {
  test::RunOptions options;
  options.cwd = dir;
  options.args = {std::to_string(tickets), "tickets-" + std::to_string(seed) + ".bin", "init"};
  const std::string log = dir + "/cues-" + std::to_string(seed) + ".txt";
  options.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_OPERATOR", "auto"}, {"TAHLOS_SEED", std::to_string(seed)},
                 {"TAHLOS_CUELOG", log},       {"TAHLOS_JOURNAL", "off"},  {"TAHLOS_RESUME", "no"}};
  const test::RunResult run = test::RunProgram(test::TahlosBinary(), options);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::pair<uint32_t, std::string>> cues;
  std::istringstream in(test::ReadWholeFile(log));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    cues.emplace_back(static_cast<uint32_t>(std::stoul(line.substr(0, tab))), line.substr(tab + 1));
  }
  return cues;
}

// One announcement as the mixer was given it, and what became of its words.
struct Heard {
  Announce kind = Announce::Said;
  uint64_t named = 0;
  int ball = 0;  // a ball's call: which ball of the show
  std::vector<long> words;
  int begun = 0;  // words the voice began
  uint64_t first = 0;
};

struct Show {
  std::vector<Heard> said;
  std::vector<uint64_t> ball_named;  // the frame each ball's call was named
  Mixer::Tally tally;
};

Show PlayThrough(const std::vector<std::pair<uint32_t, std::string>>& cues, CueLibrary& pack) {
  Mixer mixer;
  Announcer announcer;
  Show show;
  std::map<long, std::pair<size_t, bool>> word_of;  // clip number: its announcement, a voice word
  std::vector<int16_t> block(4096);
  const auto render_to = [&](uint64_t frame) {
    while (mixer.Position() < frame) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), frame - mixer.Position()));
      mixer.Render(block.data(), n);
      for (const auto& [start, k] : mixer.TakeStarts()) {
        const auto it = word_of.find(k);
        if (it == word_of.end() || !it->second.second) continue;
        Heard& h = show.said[it->second.first];
        if (h.begun++ == 0) h.first = start;
      }
    }
  };
  for (const auto& [ms, path] : cues) {
    const uint64_t at = FrameAt(ms);
    render_to(at);
    const CueSound sound = pack.Find(path);
    const Mixer::Tally was = mixer.Counts();
    const std::optional<long> k = announcer.Play(mixer, sound, path, at);
    for (size_t kind = 1; kind < 5; ++kind) {
      if (mixer.Counts().opened[kind] == was.opened[kind]) continue;
      Heard h;
      h.kind = static_cast<Announce>(kind);
      h.named = at;
      if (h.kind == Announce::Ball) {
        show.ball_named.push_back(at);
        h.ball = static_cast<int>(show.ball_named.size());
      }
      show.said.push_back(h);
    }
    if (sound.channel == Channel::Voice && !show.said.empty() && sound.clip) {
      show.said.back().words.push_back(k.value_or(0));
      if (k) word_of[*k] = {show.said.size() - 1, true};
    }
  }
  render_to(mixer.Position() + 600 * kSoundRate);
  EXPECT_FALSE(mixer.VoiceBusy());
  show.tally = mixer.Counts();
  return show;
}

TEST(Announcements, TheShowsFactsSayWhichCueOpensOne) {
  struct Case {
    const char* name;
    const char* opened_by;  // the cue that opened the announcement open now
    Announce kind;
  };
  const Case cases[] = {
      {"B.WAV", "", Announce::Ball},          {"O.WAV", "1LINIE.WAV", Announce::Ball},
      {"40.WAV", "B.WAV", Announce::Continues}, {"POZOR.WAV", "O.WAV", Announce::Expendable},
      {"4ROHY.WAV", "POZOR.WAV", Announce::Winner}, {"LOSCISLO.WAV", "4ROHY.WAV", Announce::Continues},
      {"KOSTKA.WAV", "POZOR.WAV", Announce::Winner}, {"HOZENO.WAV", "KOSTKA.WAV", Announce::Continues},
      {"Absolut.wav", "", Announce::Winner},  {"soutezi.WAV", "G.WAV", Announce::Said},
      {"a.WAV", "soutezi.WAV", Announce::Continues},
      // The wheel: a number said its way belongs to a money result, or opens the doubling.
      {"plus.wav", "bonus.wav", Announce::Said}, {"40.wav", "plus.wav", Announce::Continues},
      {"3.wav", "plus.wav", Announce::Continues}, {"4.wav", "TocDal.wav", Announce::Said},
      {"2xhotovo.wav", "4.wav", Announce::Continues}, {"dve.wav", "vorkan.WAV", Announce::Continues},
      {"I", "", Announce::Continues},
  };
  for (const Case& c : cases) EXPECT_EQ(facts::AnnouncementOf(c.name, c.opened_by), c.kind) << c.name;
}

TEST(Announcements, ThirtyShowsKeepEveryWinnerAndAlmostEveryBall) {
  ASSERT_TRUE(std::filesystem::is_directory(kPack));
  CueLibrary pack(kPack, nullptr);
  pack.WaitLoaded();
  const std::string dir = test::MakeTempDir();
  uint64_t balls = 0, balls_dropped = 0, winners = 0, longest_wait = 0, expendable_dropped = 0;
  for (int seed = 1; seed <= 30; ++seed) {
    const Show show = PlayThrough(ShowCues(dir, seed, 1 + seed % 20), pack);
    for (const Heard& h : show.said) {
      const bool whole = h.begun == 0 || h.begun == static_cast<int>(h.words.size());
      EXPECT_TRUE(whole) << "seed " << seed << ": an announcement named at frame " << h.named << " was cut: "
                         << h.begun << " of " << h.words.size() << " words";
      if (h.kind == Announce::Winner) {
        ++winners;
        EXPECT_EQ(h.begun, static_cast<int>(h.words.size())) << "seed " << seed << ": winners dropped";
      }
      if (h.kind != Announce::Ball) continue;
      ++balls;
      if (h.begun == 0) {
        ++balls_dropped;
        continue;
      }
      longest_wait = std::max(longest_wait, h.first - h.named);
      // No newer ball was on the screen when this one's call began.
      if (static_cast<size_t>(h.ball) < show.ball_named.size()) {
        EXPECT_LT(h.first, show.ball_named[static_cast<size_t>(h.ball)]) << "seed " << seed << " ball " << h.ball;
      }
    }
    EXPECT_EQ(show.tally.dropped[static_cast<size_t>(Announce::Winner)], 0u) << "seed " << seed;
    expendable_dropped += show.tally.dropped[static_cast<size_t>(Announce::Expendable)];
  }
  std::cout << "ball calls " << balls << ", dropped " << balls_dropped << "; winners' announcements " << winners
            << "; expendable dropped " << expendable_dropped << "; longest wait of a ball's call "
            << longest_wait * 1000 / kSoundRate << " ms\n";
  EXPECT_GT(balls, 1000u);
  EXPECT_GT(winners, 100u);
  EXPECT_LE(balls_dropped * 100, balls);
}

}  // namespace
}  // namespace tahlos
