// The caller over thirty seeded headless shows (20 tickets, the automatic
// operator): each show's cue log played through the mixer, the announcer and
// the caller's words with the build's pack, on the track's clock, as the
// track player plays them. What the game knew at each cue is taken from the
// log and the tickets file (the ball from its words, the waiting count from
// the tickets' drawn numbers, the duel's pair from its "a"; the automatic
// operator keeps the starting pace). Prints the ball calls dropped and the
// largest lag of a spoken ball behind its screen (its cue).
//   bench_caller TAHLOS PACK_DIR [SHOWS]
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound/caller_words.h"
#include "platform/sound/sound.h"

namespace {

using namespace tahlos;

struct Cue {
  uint32_t ms;
  std::string path, name;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<Cue> RunShow(const std::string& tahlos, const std::string& dir, int seed) {
  const std::string log = dir + "/cues.txt";
  const std::string command = "cd '" + dir + "' && TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_JOURNAL=off " +
                              "TAHLOS_SEED=" + std::to_string(seed) + " TAHLOS_CUELOG=cues.txt '" + tahlos +
                              "' 20 tickets.bin init >/dev/null 2>&1";
  std::vector<Cue> cues;
  if (std::system(command.c_str()) != 0) return cues;
  std::istringstream in(ReadAll(log));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    const std::string path = line.substr(tab + 1);
    cues.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, tab))), path, path.substr(path.rfind('\\') + 4)});
  }
  return cues;
}

bool IsNumber(const std::string& n) {
  return n.size() > 4 && n.ends_with(".WAV") && n.find_first_not_of("0123456789") == n.size() - 4;
}

// What the game knew at each cue, from the log and the tickets.
std::vector<CueContext> Contexts(const std::vector<Cue>& cues, const std::string& tickets) {
  const std::string letters = "BINGO";
  std::array<std::array<bool, 256>, 5> drawn{};
  std::vector<CueContext> out(cues.size());
  CueContext now;
  now.pace_ms = 1000;
  for (size_t i = 0; i < cues.size(); ++i) {
    const std::string& c = cues[i].name;
    now.duel_pair = c == "soutezi.WAV" && i + 2 < cues.size() && cues[i + 2].name == "a.WAV";
    if (c.size() == 5 && c.ends_with(".WAV") && letters.find(c[0]) != std::string::npos) {
      int number = 0;
      for (size_t k = i + 1; k < cues.size() && k <= i + 2 && IsNumber(cues[k].name); ++k) number += std::stoi(cues[k].name);
      now.ball = static_cast<uint8_t>(number);
      drawn[letters.find(c[0])][static_cast<size_t>(number)] = true;
    } else if (c == "cekajici.wav") {
      now.waiting = 0;
      for (size_t t = 0; t + 25 <= tickets.size() && t / 25 < 20; t += 25) {
        int marked = 0;
        for (size_t f = 0; f < 25; ++f) marked += drawn[f / 5][static_cast<uint8_t>(tickets[t + f])];
        now.waiting += marked == 24;
      }
    }
    out[i] = now;
  }
  return out;
}

struct Figures {
  uint64_t balls = 0, dropped = 0, largest_lag = 0;
};

void Play(const std::vector<Cue>& cues, const std::vector<CueContext>& contexts, CueLibrary& pack, Figures& f) {
  Mixer mixer;
  Announcer announcer;
  CallerWords words;
  std::vector<int16_t> block(4096);
  const auto render_to = [&](uint64_t frame) {
    while (mixer.Position() < frame) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), frame - mixer.Position()));
      mixer.Render(block.data(), n);
      mixer.TakeStarts();
    }
  };
  for (size_t i = 0; i < cues.size(); ++i) {
    const uint64_t at = FrameAt(cues[i].ms);
    render_to(at);
    announcer.Play(mixer, words.Find(pack, cues[i].path, contexts[i]), cues[i].path, at);
  }
  render_to(mixer.Position() + 600 * kSoundRate);
  const auto ball = static_cast<size_t>(facts::Announce::Ball);
  f.balls += mixer.Counts().opened[ball];
  f.dropped += mixer.Counts().dropped[ball];
  f.largest_lag = std::max(f.largest_lag, mixer.Counts().longest_ball_wait);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_caller TAHLOS PACK_DIR [SHOWS]\n");
    return 2;
  }
  const int shows = argc > 3 ? std::atoi(argv[3]) : 30;
  const std::string dir = std::filesystem::temp_directory_path() / ("bench-caller-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  CueLibrary pack(argv[2], nullptr);
  pack.WaitLoaded();
  Figures f;
  for (int seed = 1; seed <= shows; ++seed) {
    const std::vector<Cue> cues = RunShow(std::filesystem::absolute(argv[1]).string(), dir, seed);
    if (cues.empty()) {
      std::fprintf(stderr, "bench_caller: show %d did not run\n", seed);
      return 1;
    }
    Play(cues, Contexts(cues, ReadAll(dir + "/tickets.bin")), pack, f);
  }
  std::filesystem::remove_all(dir);
  std::printf("caller: %d shows, ball calls %llu, dropped %llu (%.2f %%), largest lag of a spoken ball %llu ms\n", shows,
              static_cast<unsigned long long>(f.balls), static_cast<unsigned long long>(f.dropped),
              f.balls ? 100.0 * static_cast<double>(f.dropped) / static_cast<double>(f.balls) : 0.0,
              static_cast<unsigned long long>(f.largest_lag * 1000 / kSoundRate));
  return 0;
}
