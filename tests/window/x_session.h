// What the window tests and the window benchmark need to drive a program in
// a private X server: starting processes, Xvfb, xdotool and xwd, waiting
// for files to say something, and reading a window dump.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tahlos::xsession {

using Clock = std::chrono::steady_clock;

// Starts a program with extra environment; its standard error goes to
// stderr_path when given. Returns the process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_extra = {},
            const std::string& stderr_path = "");

// Runs a shell command to its end; true when it ended with status 0. Its
// standard output goes to out when given.
bool RunCommand(const std::string& command, std::string* out = nullptr);

std::string ReadAll(const std::string& path);
std::vector<std::string> Lines(const std::string& text);

// Polls a condition until it holds or the time is up.
template <typename F>
bool WaitFor(F condition, double seconds = 20) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// A process to wait for or to end.
class Child {
 public:
  Child() = default;
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }
  void Reset(pid_t pid) {
    Kill();
    pid_ = pid;
    status_ = -1;
  }
  pid_t pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // Whether it has ended; then status() is its exit status or 128 + signal.
  bool Exited();
  int status() const { return status_; }
  void Kill();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

class XServer {
 public:
  // Starts Xvfb on a display it picks itself, logging into log_path; an
  // empty result on success, otherwise why it did not start. The screens
  // are Xvfb's arguments for them (two screens and +xinerama for two displays).
  std::string Start(const std::string& log_path,
                    const std::vector<std::string>& screens = {"-screen", "0", "1600x1200x24"});
  // Starts Xorg with the dummy video driver and two RandR outputs side by
  // side, each of the mode given (a modeline's timings, w x h), configured
  // and logged in the folder dir; as Start.
  std::string StartTwoHeads(const std::string& dir, const std::string& modeline, int w, int h);
  ~XServer();
  const std::string& display() const { return display_; }
  // Points the programs this process starts at this server, and at X only.
  void UseForChildren() const;

 private:
  std::string Launch(std::vector<std::string> args, const std::string& log_path, const std::string& name);
  pid_t pid_ = -1;
  std::string display_;
};

// An X window dump (xwd) of a 24-bit screen.
struct WindowDump {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes an XWD file of 32 bits per pixel; false for anything else.
bool DecodeXwd(const std::string& data, WindowDump& dump);
// Dumps a window by its X id.
bool DumpWindow(const std::string& window, WindowDump& dump);

// The window id of the first window with this exact name, waiting for it.
std::string FindWindow(const std::string& name, int seconds);

// Monotonic milliseconds, the clock of TAHLOS_TRACE.
double MonotonicMs();

// One line of TAHLOS_TRACE.
struct TraceLine {
  double ms = 0;
  std::string what;
  int value = 0;
};
std::vector<TraceLine> ReadTrace(const std::string& path);

}  // namespace tahlos::xsession
