/*
 * Runs helper programs and a private X server for tests, then captures windows and reads text
 * output back. Processes start in two ways: Spawn returns a pid that a Child or XServer later
 * reaps, while RunCommand blocks on a shell command and collects its output. An XServer start goes
 * through Launch, which learns the display number. UseForChildren then has to put that display
 * into this process's environment before FindWindow or DumpWindow is called, since their xdotool
 * and xwd commands name no display themselves. Most failures come back as false, -1 or a text,
 * where an empty text from a server start means success.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tahlos::xsession {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_extra,
            const std::string& stderr_path) {
  // The pointers lead into args, which outlives the spawn call; the null entry marks the end of
  // the list.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The extra variables stand in for inherited ones of the same name.
  auto named = [&](const std::string& entry) {
    // The '=' stays part of the name, so an extra "DISPLAY=:5" replaces "DISPLAY=:0" but leaves
    // "DISPLAY_X=1" alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    return std::any_of(env_extra.begin(), env_extra.end(), [&](const std::string& e) { return e.starts_with(name); });
  };
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e)
    if (!named(*e)) env_strings.emplace_back(*e);
  for (const auto& e : env_extra) env_strings.push_back(e);
  std::vector<char*> envp;
  // Pointers are taken only once env_strings is complete, because a later push_back could move the
  // strings and leave them dangling.
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without a path the child keeps this process's standard error. With one, the file is emptied
  // first, so it holds this run's messages only.
  if (!stderr_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // The result is an error number, not -1 with errno, hence the comparison with 0. The program is
  // looked up in PATH.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool RunCommand(const std::string& command, std::string* out) {
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int status = pclose(p);
  // The output is handed over even when the command failed, so StartTwoHeads can quote it in its
  // error text.
  if (out != nullptr) *out = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines. Blank lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Child::Exited() {
  if (pid_ <= 0) return true;
  int status = 0;
  // WNOHANG makes this a poll: the result is 0 while the process still runs. Once it has been
  // reaped, pid_ is cleared so that Kill cannot signal a number the system has given to another
  // process.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  // A process ended by signal 11 gives 128 + 11 = 139.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// SIGKILL cannot be caught, so the blocking wait ends. The wait status is dropped, so status()
// stays -1 for a process ended here.
void Child::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string XServer::Start(const std::string& log_path, const std::vector<std::string>& screens) {
  std::vector<std::string> args{"Xvfb", "-nolisten", "tcp"};
  args.insert(args.end(), screens.begin(), screens.end());
  return Launch(args, log_path, "Xvfb");
}

// The server tells the display it took on a pipe (-displayfd), so a free one
// is found without guessing.
std::string XServer::Launch(std::vector<std::string> args, const std::string& log_path, const std::string& name) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  // A descriptor made by pipe stays open across exec under the same number, so the number can be
  // passed as text.
  args.insert(args.end(), {"-displayfd", std::to_string(fds[1])});
  pid_ = Spawn(args, {}, log_path);
  // With this copy closed, a server that dies closes the last write end, and the loop below sees
  // end of file at once instead of waiting out its timeout.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return name + " is not installed";
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 10 seconds apply to each byte, not to the whole number. The newline proves the number is
  // complete: "99\n" becomes ":99".
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return name + " did not start: " + ReadAll(log_path);
  number.pop_back();
  display_ = ":" + number;
  // Nor is there a sound card: the programs shown here play to SDL's dummy
  // audio device, unless a test names another.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return "";
}

namespace {

// The dummy driver's outputs, on a monitor that takes the mode; xrandr gives
// the mode to the first two once the server runs.
constexpr const char* kDummyConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual %d %d
  EndSubSection
EndSection
)";

}  // namespace

// Launch appends its -displayfd arguments after "xorg", which the shell takes as $0, so they reach
// Xorg through "$@". The exec makes Xorg take over the shell's pid, the one the destructor
// signals.
std::string XServer::StartTwoHeads(const std::string& dir, const std::string& modeline, int w, int h) {
  if (!RunCommand("command -v Xorg >/dev/null && test -e /usr/lib/xorg/modules/drivers/dummy_drv.so"))
    return "Xorg with the dummy video driver is not installed";
  char config[2048];
  // The heads stand side by side, so two of 1920x1080 need a virtual screen of 3840x1080.
  std::snprintf(config, sizeof config, kDummyConfig, 2 * w, h);
  if (FILE* f = std::fopen((dir + "/xorg.conf").c_str(), "w")) {
    std::fputs(config, f);
    std::fclose(f);
  } else {
    return "cannot write " + dir + "/xorg.conf";
  }
  // Xorg takes a configuration and a log file of a relative path only, unless it runs as root.
  const std::string why = Launch({"sh", "-c",
                                  "cd '" + dir + "' && exec Xorg \"$@\" -config xorg.conf -logfile xorg.log "
                                  "-nolisten tcp -noreset -novtswitch -sharevts",
                                  "xorg"},
                                 dir + "/xorg.stderr", "Xorg");
  if (!why.empty()) return why + ReadAll(dir + "/xorg.log");
  // Both outputs get the mode under a name of its own, side by side.
  const std::string on = "DISPLAY=" + display_ + " xrandr ";
  std::string out;
  if (!RunCommand(on + "--newmode head " + modeline + " && " + on + "--addmode DUMMY0 head && " + on +
                      "--addmode DUMMY1 head && " + on +
                      "--output DUMMY0 --mode head --pos 0x0 --output DUMMY1 --mode head --right-of DUMMY0 2>&1",
                  &out))
    return "xrandr could not turn on the second output: " + out;
  if (!WaitFor([&] { return RunCommand(on + "--listactivemonitors | grep -q '^Monitors: 2'"); }, 5))
    return "xrandr does not show two monitors";
  return "";
}

// Call it after a successful start, as display_ is empty before. Spawn copies this environment and
// RunCommand's shell inherits it.
void XServer::UseForChildren() const {
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

// The step through uint8_t matters where char is signed: 0x80 would otherwise widen to 0xFFFFFF80
// and spoil the higher bytes. The caller makes sure that at + 3 lies inside the data.
uint32_t Be32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

}  // namespace

// The header is big-endian 32-bit words; the pixels follow the header and
// the colour map (12 bytes an entry) in the byte order the header names.
bool DecodeXwd(const std::string& data, WindowDump& dump) {
  constexpr size_t kHeaderWords = 25;
  if (data.size() < kHeaderWords * 4) return false;
  const uint32_t header_size = Be32(data, 0);
  const uint32_t byte_order = Be32(data, 28);
  const uint32_t bits_per_pixel = Be32(data, 44);
  const uint32_t bytes_per_line = Be32(data, 48);
  const uint32_t ncolors = Be32(data, 76);
  const uint32_t width = Be32(data, 16);
  const uint32_t height = Be32(data, 20);
  // The size limit also keeps width * 4 below within 32 bits.
  if (bits_per_pixel != 32 || width == 0 || height == 0 || width > 16384 || height > 16384) return false;
  if (bytes_per_line < width * 4) return false;
  // Widening to size_t first keeps a large ncolors from wrapping around and slipping past the
  // length check. A 107-byte header with 256 colours puts the pixels at 107 + 3072 = 3179.
  const size_t start = size_t{header_size} + size_t{ncolors} * 12;
  if (data.size() < start + size_t{bytes_per_line} * height) return false;
  dump.width = static_cast<int>(width);
  dump.height = static_cast<int>(height);
  dump.pixels.resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are bytes_per_line apart, which may exceed width * 4 when they are padded.
      const size_t at = start + size_t{bytes_per_line} * y + size_t{x} * 4;
      uint32_t v = 0;
      for (int b = 0; b < 4; ++b) {
        const uint32_t byte = uint8_t(data[at + b]);
        // With order 0 the bytes 33 22 11 00 (hex) give 0x00112233; otherwise 00 11 22 33 does.
        v |= byte_order == 0 ? byte << (8 * b) : byte << (8 * (3 - b));
      }
      dump.pixels[size_t{y} * width + x] = v & 0xFFFFFF;
    }
  }
  return true;
}

// On failure dump keeps its former contents, since DecodeXwd fills it only after its checks.
bool DumpWindow(const std::string& window, WindowDump& dump) {
  std::string data;
  if (!RunCommand("xwd -silent -id " + window, &data)) return false;
  return DecodeXwd(data, dump);
}

// The anchors keep "Game" from matching "Game 2". When timeout ends the search, its non-zero
// status leads to the empty result.
std::string FindWindow(const std::string& name, int seconds) {
  std::string out;
  if (!RunCommand("timeout " + std::to_string(seconds) + " xdotool search --sync --name '^" + name +
                      "$' 2>/dev/null",
                  &out))
    return "";
  const auto lines = Lines(out);
  return lines.empty() ? "" : lines[0];
}

double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Lines that do not parse as number, word and integer are skipped, and a missing file gives an
// empty list.
std::vector<TraceLine> ReadTrace(const std::string& path) {
  std::vector<TraceLine> lines;
  for (const auto& text : Lines(ReadAll(path))) {
    std::istringstream in(text);
    TraceLine line;
    if (in >> line.ms >> line.what >> line.value) lines.push_back(line);
  }
  return lines;
}

}  // namespace tahlos::xsession
