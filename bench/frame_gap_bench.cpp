// The show in a window (a private Xvfb, SDL's disk audio driver, the
// automatic operator) with a long operator file: a cue that plays early
// (the first title's words) gets a 10-minute 96 kHz stereo float WAV in
// the operator's folder, written here with libsndfile. Runs without and
// with the file, in turn, each for the titles and the first draws:
//   largest frame gap   between two presents inside an animation, where
//                       the frames on either side come at the display's
//                       rate (a still picture not redrawn is no gap); the
//                       show's own hold of a cue's picture (a ball on the
//                       board) is compared with the same cue's without it
//                       instead, at its shortest over the runs, for the
//                       cues named alike (the titles: after them the show
//                       on the wall clock draws other balls in each run)
//   peak memory         VmHWM at the end of the run
// Goals: no gap over 50 ms, memory under 100 MB above the run without it.
// Each run is SECONDS long (5 to 60); PAIRS (1 to 5) of runs alternate.
// Usage: bench_frame_gap TAHLOS_PROGRAM [SECONDS] [PAIRS]
// Prints the figures; exits 1 when a run did not start or drew nothing.
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "x_session.h"

namespace {

using namespace tahlos::xsession;

// A gap between frames that come at the display's rate (60 Hz) is about 17 ms.
constexpr double kTickGapMs = 25;

// Writes a quiet tone, 10 minutes of 96 kHz stereo float, block by block.
bool WriteLongFile(const std::string& path) {
  constexpr int kRate = 96000, kSeconds = 600, kBlock = 4096;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<float> block(2 * kBlock);
  bool ok = true;
  for (sf_count_t at = 0; ok && at < sf_count_t{kRate} * kSeconds; at += kBlock) {
    for (int i = 0; i < kBlock; ++i) {
      const float v = 0.1f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(at + i) / kRate));
      block[2 * static_cast<size_t>(i)] = block[2 * static_cast<size_t>(i) + 1] = v;
    }
    ok = sf_writef_float(f, block.data(), kBlock) == kBlock;
  }
  return sf_close(f) == 0 && ok;
}

long StatusValue(pid_t pid, const std::string& key) {
  for (const auto& line : Lines(ReadAll("/proc/" + std::to_string(pid) + "/status"))) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

struct Figures {
  double largest_gap_ms = 0;  // inside an animation, away from a cue
  double largest_gap_at_ms = 0;  // where it began, after the start
  int animated_frames = 0;    // frames with a tick-paced neighbour on each side
  // Each cue's name and hold: the longest gap after one of its frames (0: none).
  std::vector<std::pair<std::string, double>> holds;
  long hwm_kb = 0;
  std::string cues;
};

// The cues' times on the trace's clock: the show's clock starts with the trace.
std::vector<double> CueTimes(const std::string& cuelog, double start_ms) {
  std::vector<double> times;
  for (const auto& line : Lines(ReadAll(cuelog))) times.push_back(start_ms + std::atof(line.c_str()));
  return times;
}

// A cue's frames come this soon around its naming; the show may hold such
// a picture (a ball on the board, a title's words, a die's face) before it
// animates again.
constexpr double kCueFrameBeforeMs = 20, kCueFrameAfterMs = 150;

// The largest gap inside an animation (frames before and after it a tick
// apart) that does not follow a cue's frame, and each cue's hold.
void MeasureGaps(const std::string& trace, const std::string& cuelog, Figures& f) {
  std::vector<double> presents;
  double start = 0;
  for (const auto& t : ReadTrace(trace)) {
    if (t.what == "start") start = t.ms;
    if (t.what == "present") presents.push_back(t.ms);
  }
  const std::vector<double> cues = CueTimes(cuelog, start);
  const auto after_cue = [&](double frame) {
    return std::any_of(cues.begin(), cues.end(),
                       [&](double c) { return frame >= c - kCueFrameBeforeMs && frame <= c + kCueFrameAfterMs; });
  };
  for (size_t i = 2; i + 1 < presents.size(); ++i) {
    const double before = presents[i - 1] - presents[i - 2], gap = presents[i] - presents[i - 1];
    const double after = presents[i + 1] - presents[i];
    if (before > kTickGapMs || after > kTickGapMs || after_cue(presents[i - 1])) continue;
    ++f.animated_frames;
    if (gap > f.largest_gap_ms) {
      f.largest_gap_ms = gap;
      f.largest_gap_at_ms = presents[i - 1] - start;
    }
  }
  const std::vector<std::string> names = Lines(ReadAll(cuelog));
  for (size_t k = 0; k < cues.size() && k < names.size(); ++k) {
    const double c = cues[k];
    double hold = 0;
    for (auto frame = std::lower_bound(presents.begin(), presents.end(), c - kCueFrameBeforeMs);
         frame != presents.end() && frame + 1 != presents.end() && *frame <= c + kCueFrameAfterMs; ++frame)
      hold = std::max(hold, *(frame + 1) - *frame);
    f.holds.emplace_back(names[k].substr(names[k].find('\t') + 1), hold);
  }
}

// The cues both named alike from the start: in the window the show runs on
// the wall clock, so after the titles two runs draw other balls.
size_t SameCues(const Figures& a, const Figures& b) {
  size_t k = 0;
  while (k < a.holds.size() && k < b.holds.size() && a.holds[k].first == b.holds[k].first) ++k;
  return k;
}

// How much longer the show held a cue's picture with the file than without.
double LargestExtraHold(const Figures& without, const Figures& with) {
  double extra = 0;
  for (size_t k = 0; k < SameCues(without, with); ++k)
    extra = std::max(extra, with.holds[k].second - without.holds[k].second);
  return extra;
}

// Runs taken together: the largest gap and memory of any run; each cue's
// hold at its shortest, so that a hold longer in every run stands out from
// the clock's jitter.
void Merge(Figures& all, Figures run, bool first) {
  if (first || run.largest_gap_ms > all.largest_gap_ms) {
    all.largest_gap_ms = run.largest_gap_ms;
    all.largest_gap_at_ms = run.largest_gap_at_ms;
  }
  all.animated_frames += run.animated_frames;
  all.hwm_kb = std::max(all.hwm_kb, run.hwm_kb);
  if (first) all.holds = run.holds;
  all.holds.resize(SameCues(all, run));
  for (size_t k = 0; k < all.holds.size(); ++k) all.holds[k].second = std::min(all.holds[k].second, run.holds[k].second);
  if (all.cues.empty()) all.cues = std::move(run.cues);
}

bool RunShow(const std::string& program, const std::string& dir, const std::string& drive, int seconds,
             Figures& f) {
  const std::string trace = dir + "/trace.txt", cues = dir + "/cues.txt";
  std::remove(trace.c_str());
  std::remove(cues.c_str());
  Child show(Spawn({program, "20", dir + "/tickets.bin", "init"},
                   {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=1", "TAHLOS_OPERATOR=auto", "TAHLOS_JOURNAL=off",
                    "TAHLOS_TRACE=" + trace, "TAHLOS_CUELOG=" + cues, "TAHLOS_DRIVE_D=" + drive,
                    "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir + "/heard.raw"},
                   dir + "/stderr.txt"));
  if (!show.Started()) return false;
  sleep(static_cast<unsigned>(seconds));
  if (show.Exited()) return false;
  f.hwm_kb = StatusValue(show.pid(), "VmHWM");
  show.Kill();
  MeasureGaps(trace, cues, f);
  f.cues = ReadAll(cues);
  return f.animated_frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_frame_gap TAHLOS_PROGRAM [SECONDS] [PAIRS]\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 5, 60) : 14;
  const int pairs = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 5) : 2;
  char dir_template[] = "/tmp/tahlos-frame-gap-XXXXXX";
  const char* made = mkdtemp(dir_template);
  if (made == nullptr) return 1;
  const std::string dir = made;

  XServer x;
  if (const std::string why = x.Start(dir + "/xvfb.log"); !why.empty()) {
    std::fprintf(stderr, "bench_frame_gap: no X server: %s\n", why.c_str());
    return 1;
  }
  x.UseForChildren();

  // The operator's folder: empty, then with the long file for the first title.
  const std::string plain = dir + "/plain", with_file = dir + "/with-file";
  std::filesystem::create_directories(plain + "/tp70");
  std::filesystem::create_directories(with_file + "/tp70");
  if (!WriteLongFile(with_file + "/tp70/sndvelmark.WAV")) {
    std::fprintf(stderr, "bench_frame_gap: cannot write the long file\n");
    return 1;
  }
  Figures without, with;
  bool ran = true;
  for (int i = 0; ran && i < pairs; ++i) {
    Figures plain_run, file_run;
    ran = RunShow(program, dir, plain, seconds, plain_run) && RunShow(program, dir, with_file, seconds, file_run);
    Merge(without, std::move(plain_run), i == 0);
    Merge(with, std::move(file_run), i == 0);
  }
  const bool titles_played = with.cues.find("sndvelmark.WAV") != std::string::npos;
  std::filesystem::remove_all(dir);
  if (!ran || !titles_played) {
    std::fprintf(stderr, "bench_frame_gap: a run did not start, drew no animation or named no title\n");
    return 1;
  }
  const auto mb = [](long kb) { return static_cast<double>(kb) / 1024.0; };
  std::printf("frame gap: largest inside an animation  %6.1f ms without the file, %6.1f ms with it "
              "(goal: at most 50 ms; %d and %d animated frames; at %.1f s and %.1f s)\n",
              without.largest_gap_ms, with.largest_gap_ms, without.animated_frames, with.animated_frames,
              without.largest_gap_at_ms / 1000, with.largest_gap_at_ms / 1000);
  std::printf("frame gap: a cue's picture held longer  %6.1f ms at most with the file than without it "
              "(goal: at most 50 ms; %zu cues named alike)\n",
              LargestExtraHold(without, with), SameCues(without, with));
  std::printf("frame gap: peak memory (VmHWM)          %6.1f MB without the file, %6.1f MB with it, %+.1f MB "
              "(goal: under +100 MB)\n",
              mb(without.hwm_kb), mb(with.hwm_kb), mb(with.hwm_kb - without.hwm_kb));
  return 0;
}
