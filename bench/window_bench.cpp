// Figures of the show in a real window (a private Xvfb, xdotool as the
// operator), read from the window host's trace (TAHLOS_TRACE) and /proc:
//   start to first frame   process start to the first present
//   paused CPU             utime + stime over wall while the show is paused
//   click to STOP sign     the left button's arrival to the first present
//                          showing the sign, without and with a window
//                          manager (openbox)
//   frames per second      while the show animates (the ball rising, the
//                          titles), at scales 1 to 3 and fullscreen
//   peak memory            VmHWM near the end of the run
//   frames with web clients  at scale 2 during the draws with TAHLOS_WEB and
//                          5000 stream clients reading, beside the same
//                          part of the show without them
// Frames and clicks are also measured on the floor, a minimal SDL2 window
// that presents the same way (FLOOR_PROGRAM), in the same run.
// Usage: bench_window TAHLOS_PROGRAM FLOOR_PROGRAM [CLICKS] [PAUSE_SECONDS]
// Prints figures only; judging them is left to the reader.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "stream_clients.h"
#include "support/loopback.h"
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

bool Start(Run& run, const std::string& program, const std::string& base, double* spawned_ms,
           const std::vector<std::string>& env = {"TAHLOS_SCALE=2"}) {
  run.dir = base;
  run.cuelog = base + "/cues.txt";
  run.trace = base + "/trace.txt";
  run.err = base + "/stderr.txt";
  std::remove(run.trace.c_str());
  std::remove(run.cuelog.c_str());
  *spawned_ms = MonotonicMs();
  std::vector<std::string> full_env{"TAHLOS_VIDEO=window", "TAHLOS_CUELOG=" + run.cuelog, "TAHLOS_TRACE=" + run.trace};
  full_env.insert(full_env.end(), env.begin(), env.end());
  run.program.Reset(Spawn({program, "20", base + "/tickets.bin", "init"}, full_env, run.err));
  return run.program.Started();
}

// Frames per second over the runs of frames in the trace after from_ms: a
// run has no gap longer than 40 ms and lasts at least half a second. The
// median over the runs, and how many there were.
std::pair<double, int> FramesPerSecond(const std::string& trace, double from_ms) {
  std::vector<double> rates;
  double first = -1, last = -1;
  int frames = 0;
  const auto close = [&] {
    if (frames > 1 && last - first >= 500) rates.push_back((frames - 1) * 1000.0 / (last - first));
    frames = 0;
  };
  for (const auto& t : ReadTrace(trace)) {
    if (t.what != "present" || t.ms < from_ms) continue;
    if (frames > 0 && t.ms - last > 40) close();
    if (frames == 0) first = t.ms;
    last = t.ms;
    ++frames;
  }
  close();
  return {Median(rates), static_cast<int>(rates.size())};
}

// A window manager for the run, ready when it has run its start-up command.
bool StartWindowManager(Child& wm, const std::string& base) {
  const std::string ready = base + "/wm-ready";
  std::remove(ready.c_str());
  wm.Reset(Spawn({"openbox", "--startup", "touch " + ready}, {}, base + "/wm.txt"));
  return wm.Started() && WaitFor([&] { return RunCommand("test -e '" + ready + "'"); }, 20);
}

// The floor at one scale ("full": fullscreen): frames while it animates
// for two seconds, then click latencies.
struct FloorFigures {
  double fps = 0;
  std::vector<double> clicks;
};

FloorFigures MeasureFloor(const std::string& floor, const std::string& scale, const std::string& base,
                          int clicks) {
  FloorFigures f;
  const std::string trace = base + "/floor-trace.txt";
  std::remove(trace.c_str());
  Child child(Spawn({floor, trace, scale}, {}, base + "/floor-err.txt"));
  const std::string window = FindWindow("Floor", 20);
  if (window.empty()) return f;
  RunCommand("xdotool mousemove --window " + window + " 20 20");
  const double from = MonotonicMs() + 500;
  usleep(2'500'000);
  f.fps = FramesPerSecond(trace, from).first;
  for (int i = 0; i < clicks; ++i) {
    const double clicked = MonotonicMs();
    RunCommand("xdotool click 1");
    double down = -1;
    WaitFor([&] {
      for (const auto& t : ReadTrace(trace)) {
        if (t.ms < clicked - 1) continue;
        if (down < 0 && t.what == "button-down") down = t.ms;
        if (down >= 0 && t.what == "present" && t.ms >= down) {
          f.clicks.push_back(t.ms - down);
          return true;
        }
      }
      return false;
    }, 2);
    usleep(50'000);
  }
  return f;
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

// Left clicks in the waits between draws: each pauses under the STOP sign,
// the next goes on. Latencies of the clicks whose first frame showed it.
void Clicks(Run& run, int clicks, std::vector<double>* latencies_out, int* discarded_out) {
  // A long pace, so each wait between draws has room for many clicks: a
  // left click pauses under the STOP sign, the next one goes on waiting.
  RunCommand("xdotool key --delay 20 plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus plus");
  RunCommand("xdotool click 3");
  std::vector<double>& latencies = *latencies_out;
  int& discarded = *discarded_out;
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
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_window TAHLOS_PROGRAM FLOOR_PROGRAM [CLICKS] [PAUSE_SECONDS]\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string floor = argv[2];
  const int clicks = argc > 3 ? std::atoi(argv[3]) : 40;
  const int pause_seconds = argc > 4 ? std::atoi(argv[4]) : 10;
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

  // Frames per second while the show animates (titles, draws; the
  // automatic operator keeps it going), beside the floor at each scale.
  struct Rate {
    std::string what, scale;
    double show = 0, floor = 0;
    int runs = 0;
  };
  std::vector<Rate> rates;
  Run run;
  const auto measure_rate = [&](const std::string& what, const std::string& scale) {
    Rate r{what, scale};
    r.floor = MeasureFloor(floor, scale, base, 0).fps;
    double spawned = 0;
    const std::string setting = scale == "full" ? "TAHLOS_FULLSCREEN=1" : "TAHLOS_SCALE=" + scale;
    if (!Start(run, program, base, &spawned, {setting, "TAHLOS_OPERATOR=auto"})) Fail("cannot start " + program, run);
    if (!WaitFor([&] { return FirstPresent(run.trace) > 0; }, 30)) Fail("no first frame", run);
    const double from = MonotonicMs() + 500;
    sleep(8);
    std::tie(r.show, r.runs) = FramesPerSecond(run.trace, from);
    run.program.Kill();
    rates.push_back(r);
  };
  for (const char* scale : {"1", "2", "3"}) measure_rate(std::string("scale ") + scale, scale);

  // Scale 2 with the web server on and 5000 stream clients reading it, from
  // the end of the titles on, while the draws (and so the stream's changes)
  // come; the floor is the same part of the same show without clients.
  const auto frames_with_clients = [&](size_t n, const std::string& what) {
    const uint16_t port = tahlos::test::FreePort();
    double spawned = 0;
    if (!Start(run, program, base, &spawned,
               {"TAHLOS_SCALE=2", "TAHLOS_OPERATOR=auto", "TAHLOS_WEB=127.0.0.1:" + std::to_string(port)})) {
      Fail("cannot start " + program, run);
    }
    tahlos::bench::StreamClients clients(port, n);
    if (clients.Connected() < n) Fail("only " + std::to_string(clients.Connected()) + " web clients", run);
    if (!WaitFor([&] { return CountCue(run.cuelog, "zabavu.WAV") > 0; }, 60)) Fail("no titles", run);
    const uint64_t before = clients.Bytes();
    const double from = MonotonicMs() + 500;
    sleep(10);
    const auto [fps, runs] = FramesPerSecond(run.trace, from);
    run.program.Kill();
    if (n > 0) {
      std::printf("window: %zu web clients received %.1f KB each in 10 s of draws\n", n,
                  static_cast<double>(clients.Bytes() - before) / 1000.0 / static_cast<double>(n));
    }
    return Rate{what, "2", fps, 0, runs};
  };
  const Rate without = frames_with_clients(0, "");
  Rate with = frames_with_clients(5000, "draws, 5000 web");
  with.floor = without.show;
  rates.push_back(with);

  // Start to first frame, over a few starts.
  const auto measure_starts = [&] {
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
      double spawned = 0;
      if (!Start(run, program, base, &spawned)) Fail("cannot start " + program, run);
      if (!WaitFor([&] { return FirstPresent(run.trace) > 0; }, 30)) Fail("no first frame", run);
      starts.push_back(FirstPresent(run.trace) - spawned);
      run.program.Kill();
    }
    return starts;
  };
  const std::vector<double> starts = measure_starts();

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

  std::vector<double> latencies;
  int discarded = 0;
  Clicks(run, clicks, &latencies, &discarded);
  const long hwm_kb = StatusValue(pid, "VmHWM");
  RunCommand("xdotool click 1");
  WaitFor([&] { return Paused(run.trace); }, 5);
  RunCommand("xdotool key ctrl+q");
  usleep(300'000);
  RunCommand("xdotool key a");
  WaitFor([&] { return run.program.Exited(); }, 10);

  const FloorFigures floor_clicks = MeasureFloor(floor, "2", base, clicks);

  // The same under a window manager: fullscreen frames, clicks at scale 2.
  Child wm;
  std::vector<double> wm_latencies;
  int wm_discarded = 0;
  FloorFigures wm_floor_clicks;
  const bool have_wm = RunCommand("command -v openbox >/dev/null") && StartWindowManager(wm, base);
  std::vector<double> wm_starts;
  if (have_wm) {
    wm_starts = measure_starts();
    measure_rate("fullscreen", "full");
    wm_floor_clicks = MeasureFloor(floor, "2", base, clicks);
    if (!Start(run, program, base, &spawned)) Fail("cannot start " + program, run);
    if (FindWindow("Tahlos", 30).empty()) Fail("no window", run);
    if (!WaitFor([&] { return CountCue(run.cuelog, "zabavu.WAV") > 0; }, 60)) Fail("no titles", run);
    RunCommand("xdotool click 3");
    if (!WaitFor([&] { return Paused(run.trace); }, 30)) Fail("no opening pause", run);
    Clicks(run, clicks, &wm_latencies, &wm_discarded);
    run.program.Kill();
  }

  for (const Rate& r : rates) {
    std::printf("window: frames, %-11s      %6.1f fps       floor %.1f fps (%d runs of frames)\n", r.what.c_str(),
                r.show, r.floor, r.runs);
  }
  const auto print_clicks = [](const char* what, const std::vector<double>& l, int dropped,
                               const FloorFigures& f) {
    const double worst = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
    std::printf("window: click to STOP sign, %s  median %6.1f ms   worst %.1f ms (%zu clicks, %d discarded); "
                "floor median %.1f ms\n",
                what, Median(l), worst, l.size(), dropped, Median(f.clicks));
  };
  std::printf("window: clicks are timed from the button event's arrival (SDL's timestamp) to the first frame\n");
  print_clicks("no window manager", latencies, discarded, floor_clicks);
  if (have_wm) print_clicks("openbox          ", wm_latencies, wm_discarded, wm_floor_clicks);
  const auto print_starts = [](const char* what, const std::vector<double>& s) {
    std::printf("window: start to first frame, %s  median %6.1f ms   (min %.1f, max %.1f, %zu starts)\n", what,
                Median(s), *std::min_element(s.begin(), s.end()), *std::max_element(s.begin(), s.end()), s.size());
  };
  print_starts("no window manager", starts);
  if (have_wm) print_starts("openbox          ", wm_starts);
  std::printf("window: paused, CPU             %6.2f %% of one core (%.1f s; %.0f wakeups/s)\n", cpu_percent,
              paused_ms / 1000, static_cast<double>(switches) / (paused_ms / 1000));
  std::printf("window: peak memory (VmHWM)     %6.1f MB\n", static_cast<double>(hwm_kb) / 1024.0);
  std::string cleanup = "rm -rf '" + base + "'";
  RunCommand(cleanup);
  return latencies.empty() ? 1 : 0;
}
