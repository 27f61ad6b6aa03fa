// Figures of the show in a real window (a private Xvfb, xdotool as the
// operator), read from the window host's trace (TAHLOS_TRACE) and /proc:
//   start to first frame   process start to the first present
//   paused CPU             utime + stime over wall while the show is paused
//   click to STOP sign     left button read to the first present showing the sign
//   peak memory            VmHWM near the end of the run
// Usage: bench_window TAHLOS_PROGRAM [CLICKS] [PAUSE_SECONDS]
// Prints figures only; judging them is left to the reader.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace tahlos::xsession;

constexpr int kStopSignColour = 4;

struct Run {
  std::string dir, cuelog, trace, err;
  Child program;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string CueNames(const std::string& cuelog) {
  std::string names;
  for (const auto& line : Lines(ReadAll(cuelog))) names += line.substr(line.find('\t') + 1) + "\n";
  return names;
}

int CountCue(const std::string& cuelog, const std::string& suffix) {
  int n = 0;
  for (const auto& line : Lines(ReadAll(cuelog))) n += line.ends_with(suffix) ? 1 : 0;
  return n;
}

// The last present and its STOP sign pixel; idle when nothing was presented
// for a while.
bool Idle(const std::string& trace, int* colour) {
  double last = 0;
  *colour = -1;
  for (const auto& t : ReadTrace(trace)) {
    if (t.what == "present") {
      last = t.ms;
      *colour = t.value;
    }
  }
  return *colour >= 0 && MonotonicMs() - last > 200;
}

bool Paused(const std::string& trace) {
  int colour = -1;
  return Idle(trace, &colour) && colour == kStopSignColour;
}

bool WheelOn(const std::string& cuelog) {
  return CountCue(cuelog, "kolostes.WAV") >
         CountCue(cuelog, "tisic.wav") + CountCue(cuelog, "2xhotovo.wav") + CountCue(cuelog, "smich.wav");
}

long CpuTicks(pid_t pid) {
  std::istringstream in(ReadAll("/proc/" + std::to_string(pid) + "/stat"));
  std::string field;
  // The name (field 2) is in parentheses and has no blanks here.
  long utime = 0, stime = 0;
  for (int i = 1; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

long StatusValue(pid_t pid, const std::string& key) {
  for (const auto& line : Lines(ReadAll("/proc/" + std::to_string(pid) + "/status"))) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

bool Start(Run& run, const std::string& program, const std::string& base, double* spawned_ms) {
  run.dir = base;
  run.cuelog = base + "/cues.txt";
  run.trace = base + "/trace.txt";
  run.err = base + "/stderr.txt";
  std::remove(run.trace.c_str());
  std::remove(run.cuelog.c_str());
  *spawned_ms = MonotonicMs();
  run.program.Reset(Spawn({program, "20", base + "/tickets.bin", "init"},
                          {"TAHLOS_VIDEO=window", "TAHLOS_SCALE=2", "TAHLOS_CUELOG=" + run.cuelog,
                           "TAHLOS_TRACE=" + run.trace},
                          run.err));
  return run.program.Started();
}

double FirstPresent(const std::string& trace) {
  for (const auto& t : ReadTrace(trace)) {
    if (t.what == "present") return t.ms;
  }
  return -1;
}

void Fail(const std::string& what, const Run& run) {
  std::fprintf(stderr, "bench_window: %s\nthe program said: %s\nlast cues:\n%s", what.c_str(),
               ReadAll(run.err).c_str(), CueNames(run.cuelog).c_str());
  std::exit(1);
}

// The left-button read and the first present after it; a sample only when
// that present shows the sign (nothing else was drawn in between).
bool ClickSample(const std::string& trace, double after_ms, double* latency) {
  double down = -1;
  for (const auto& t : ReadTrace(trace)) {
    if (t.ms < after_ms) continue;
    if (down < 0 && t.what == "button-down" && t.value == 1) down = t.ms;
    if (down >= 0 && t.what == "present") {
      if (t.value != kStopSignColour) return false;
      *latency = t.ms - down;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_window TAHLOS_PROGRAM [CLICKS] [PAUSE_SECONDS]\n");
    return 2;
  }
  const std::string program = argv[1];
  const int clicks = argc > 2 ? std::atoi(argv[2]) : 40;
  const int pause_seconds = argc > 3 ? std::atoi(argv[3]) : 10;
  char dir_template[] = "/tmp/tahlos-bench-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (dir == nullptr) return 1;
  const std::string base = dir;

  XServer x;
  if (const std::string why = x.Start(base + "/xvfb.log"); !why.empty()) {
    std::fprintf(stderr, "bench_window: no X server: %s\n", why.c_str());
    return 1;
  }
  setenv("DISPLAY", x.display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");

  // Start to first frame, over a few starts.
  std::vector<double> starts;
  Run run;
  for (int i = 0; i < 5; ++i) {
    double spawned = 0;
    if (!Start(run, program, base, &spawned)) Fail("cannot start " + program, run);
    if (!WaitFor([&] { return FirstPresent(run.trace) > 0; }, 30)) Fail("no first frame", run);
    starts.push_back(FirstPresent(run.trace) - spawned);
    run.program.Kill();
  }

  double spawned = 0;
  if (!Start(run, program, base, &spawned)) Fail("cannot start " + program, run);
  const std::string window = FindWindow("Tahlos", 30);
  if (window.empty()) Fail("no window", run);
  RunCommand("xdotool mousemove --window " + window + " 1279 959");
  const pid_t pid = run.program.pid();

  // The opening pause, after the titles.
  if (!WaitFor([&] { return CountCue(run.cuelog, "zabavu.WAV") > 0; }, 60)) Fail("no titles", run);
  RunCommand("xdotool click 3");
  if (!WaitFor([&] { return Paused(run.trace); }, 30)) Fail("no opening pause", run);
  const long ticks_before = CpuTicks(pid);
  const long switches_before = StatusValue(pid, "voluntary_ctxt_switches");
  const double paused_from = MonotonicMs();
  sleep(static_cast<unsigned>(pause_seconds));
  const double paused_ms = MonotonicMs() - paused_from;
  const long ticks = CpuTicks(pid) - ticks_before;
  const long switches = StatusValue(pid, "voluntary_ctxt_switches") - switches_before;
  const double cpu_percent = 100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                             (paused_ms / 1000.0);

  // A long pace, so each wait between draws has room for many clicks: a
  // left click pauses under the STOP sign, the next one goes on waiting.
  RunCommand("xdotool key --delay 20 plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus");
  RunCommand("xdotool click 3");
  std::vector<double> latencies;
  int discarded = 0;
  const auto end = Clock::now() + std::chrono::minutes(4);
  while (static_cast<int>(latencies.size()) < clicks && Clock::now() < end) {
    if (run.program.Exited()) Fail("the show ended", run);
    int colour = -1;
    if (WheelOn(run.cuelog)) {
      RunCommand("xdotool key space");
      sleep(1);
      continue;
    }
    if (Paused(run.trace)) {  // a pause of the show's own, after a prize
      RunCommand("xdotool click 3");
      WaitFor([&] { return !Paused(run.trace); }, 2);
      continue;
    }
    if (!Idle(run.trace, &colour)) {
      usleep(30'000);
      continue;
    }
    const double clicked = MonotonicMs();
    RunCommand("xdotool click 1");
    if (!WaitFor([&] { return Paused(run.trace); }, 3)) {
      ++discarded;
      continue;
    }
    double latency = 0;
    if (ClickSample(run.trace, clicked, &latency)) {
      latencies.push_back(latency);
    } else {
      ++discarded;
    }
    // The next left click ends the pause and the wait goes on.
    RunCommand("xdotool click 1");
    WaitFor([&] { return !Paused(run.trace); }, 2);
  }
  const long hwm_kb = StatusValue(pid, "VmHWM");
  RunCommand("xdotool click 1");
  WaitFor([&] { return Paused(run.trace); }, 5);
  RunCommand("xdotool key ctrl+q");
  usleep(300'000);
  RunCommand("xdotool key a");
  WaitFor([&] { return run.program.Exited(); }, 10);

  const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  std::printf("window: start to first frame    median %6.1f ms   (min %.1f, max %.1f, %zu starts)\n",
              Median(starts), *std::min_element(starts.begin(), starts.end()),
              *std::max_element(starts.begin(), starts.end()), starts.size());
  std::printf("window: paused, CPU             %6.2f %% of one core (%.1f s; %.0f wakeups/s)\n", cpu_percent,
              paused_ms / 1000, static_cast<double>(switches) / (paused_ms / 1000));
  std::printf("window: click to STOP sign      median %6.1f ms   worst %.1f ms (%zu clicks, %d discarded)\n",
              Median(latencies), worst, latencies.size(), discarded);
  std::printf("window: peak memory (VmHWM)     %6.1f MB\n", static_cast<double>(hwm_kb) / 1024.0);
  std::string cleanup = "rm -rf '" + base + "'";
  RunCommand(cleanup);
  return latencies.empty() ? 1 : 0;
}
