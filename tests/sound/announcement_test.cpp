// The caller's announcements over whole shows: thirty seeded games' cues,
// each with what the game knew as it named it, played through the caller's
// words, the announcer and the mixer with the pack's voice, on the track's
// clock. The winners are never dropped, hardly a ball's call is, the voice
// never says a ball once a newer one is on the screen, and each announcement
// is heard whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <memory>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "draw/hlavni_prubeh.h"
#include "entry/cue_context.h"
#include "game/losy.h"
#include "platform/kernel/graph.h"
#include "platform/sound/caller_words.h"
#include "platform/sound/sound.h"
#include "screen/dzban.h"
#include "screen/komponenty.h"
#include "screen/score.h"
#include "support/headless.h"

namespace tahlos {
namespace {

using facts::Announce;

const std::string kPack = std::string(TAHLOS_BINARY_DIR) + "/sounds";

// A cue as the show named it, with what the game knew then.
struct NamedCue {
  uint32_t ms;
  std::string path;
  CueContext context;
};

class CueRecorder final : public SoundPlayer {
 public:
  explicit CueRecorder(std::vector<NamedCue>& cues) : cues_(cues) {}
  void Cue(uint32_t clock_ms, std::string_view path, const CueContext& context) override {
    cues_.push_back({clock_ms, std::string(path), context});
  }
  void Finish(uint32_t /*clock_ms*/) override {}

 private:
  std::vector<NamedCue>& cues_;
};

// A whole game with the automatic operator and random tickets, each cue
// with the context the program's reader takes from the game's variables.
std::vector<NamedCue> ShowCues(uint64_t seed, int tickets) {
  std::vector<NamedCue> cues;
  {
    HeadlessShow show({.seed = seed, .auto_operator = true});
    show.host().AddPlayer(std::make_unique<CueRecorder>(cues));
    SetCueContextReader(GameCueContext);
    std::mt19937 gen(static_cast<uint32_t>(seed));
    PocetLosu = static_cast<int16_t>(tickets);
    for (int t = 1; t <= tickets; ++t) Losy[t] = test::NahodnyLos(gen);
    ZmenBarvu(2, 23);
    ZmenBarvu(13, 8);
    KresliDzban(100, 330);
    KresliKomponenty();
    InitScore();
    HlavniPrubeh();
  }
  SetCueContextReader(nullptr);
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

// The cues through the caller's words, the announcer and the mixer, on the
// track's clock, as the track player plays them.
Show PlayThrough(const std::vector<NamedCue>& cues, CueLibrary& pack) {
  Mixer mixer;
  Announcer announcer;
  CallerWords words;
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
  for (const auto& [ms, path, context] : cues) {
    const uint64_t at = FrameAt(ms);
    render_to(at);
    const CueSound sound = words.Find(pack, path, context, mixer.VoiceBusy());
    const Mixer::Tally was = mixer.Counts();
    const std::optional<long> k = announcer.Play(mixer, sound, path, at, context.pace_ms);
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

// Thirty shows at 20 tickets, the most a show has and the busiest voice,
// and thirty of 1 to 20 tickets.
TEST(Announcements, ThirtyShowsKeepEveryWinnerAndAlmostEveryBall) {
  ASSERT_TRUE(std::filesystem::is_directory(kPack));
  CueLibrary pack(kPack, nullptr);
  pack.WaitLoaded();
  struct Case {
    const char* what;
    int (*tickets)(int seed);
  };
  const Case cases[] = {
      {"20 tickets", [](int) { return 20; }},
      {"1 to 20 tickets", [](int seed) { return 1 + seed % 20; }},
  };
  for (const Case& c : cases) {
    uint64_t balls = 0, balls_dropped = 0, winners = 0, expendable_dropped = 0;
    uint64_t longest_ball_wait = 0, longest_winner_wait = 0;
    for (int seed = 1; seed <= 30; ++seed) {
      const Show show = PlayThrough(ShowCues(1000003u * static_cast<uint64_t>(seed), c.tickets(seed)), pack);
      for (const Heard& h : show.said) {
        const bool whole = h.begun == 0 || h.begun == static_cast<int>(h.words.size());
        EXPECT_TRUE(whole) << c.what << ", seed " << seed << ": an announcement named at frame " << h.named
                           << " was cut: " << h.begun << " of " << h.words.size() << " words";
        if (h.kind == Announce::Winner) {
          ++winners;
          EXPECT_EQ(h.begun, static_cast<int>(h.words.size())) << c.what << ", seed " << seed << ": winners dropped";
          if (h.begun != 0) longest_winner_wait = std::max(longest_winner_wait, h.first - h.named);
        }
        if (h.kind != Announce::Ball) continue;
        ++balls;
        if (h.begun == 0) {
          ++balls_dropped;
          continue;
        }
        longest_ball_wait = std::max(longest_ball_wait, h.first - h.named);
        // No newer ball was on the screen when this one's call began.
        if (static_cast<size_t>(h.ball) < show.ball_named.size()) {
          EXPECT_LT(h.first, show.ball_named[static_cast<size_t>(h.ball)])
              << c.what << ", seed " << seed << " ball " << h.ball;
        }
      }
      EXPECT_EQ(show.tally.dropped[static_cast<size_t>(Announce::Winner)], 0u) << c.what << ", seed " << seed;
      expendable_dropped += show.tally.dropped[static_cast<size_t>(Announce::Expendable)];
    }
    std::cout << c.what << ": ball calls " << balls << ", dropped " << balls_dropped << "; winners' announcements "
              << winners << "; expendable dropped " << expendable_dropped << "; longest wait of a ball's call "
              << longest_ball_wait * 1000 / kSoundRate << " ms, of a winners' announcement "
              << longest_winner_wait * 1000 / kSoundRate << " ms\n";
    EXPECT_GT(balls, 1000u) << c.what;
    EXPECT_GT(winners, 100u) << c.what;
    EXPECT_LE(balls_dropped * 100, balls) << c.what;
  }
}

}  // namespace
}  // namespace tahlos
