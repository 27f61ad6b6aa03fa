#include "platform/io/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/settings.h"

extern char** environ;

namespace tahlos {

namespace {

struct Printer {
  int fd = -1;
  pid_t child = -1;      // the command that prints, when TAHLOS_LPT1 is "|command"
  bool stopped_reading = false;  // the command closed its input: the rest is not written
  std::string what;      // for messages
};

Printer lst;
std::chrono::milliseconds patience = kLstPatience;

[[noreturn]] void DeviceFault(std::string_view reason) { RuntimeError(160, lst.what, reason); }

// The command runs in a process group of its own, so that one that does not
// finish can be ended with everything it started.
void OpenCommand(const std::string& command) {
  lst.what = "printer command \"" + command + "\"";
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) DeviceFault(SystemReason(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid;
  const int err = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (err != 0) {
    ::close(ends[1]);
    DeviceFault(SystemReason(err));
  }
  // Writes that a command does not take in wait at most the patience.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  lst.fd = ends[1];
  lst.child = pid;
}

void Open() {
  // A command that stops reading must not end the program: its exit status
  // says whether it printed.
  signal(SIGPIPE, SIG_IGN);
  lst.stopped_reading = false;
  const std::string& setting = GetSettings().lpt1;
  if (!setting.empty() && setting[0] == '|') {
    OpenCommand(setting.substr(1));
    return;
  }
  lst.what = "printer \"" + setting + "\"";
  lst.fd = ::open(setting.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (lst.fd < 0) DeviceFault(SystemReason(errno));
}

std::string Duration(std::chrono::milliseconds ms) {
  const auto count = ms.count();
  if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
  return std::to_string(count) + " ms";
}

void EndCommand(pid_t child) {
  ::kill(-child, SIGKILL);
  int status;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for the command, at most the patience; says why it failed, or nothing.
std::string AwaitCommand(pid_t child) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  auto pause = std::chrono::milliseconds(1);
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child) break;
    if (r < 0 && errno != EINTR) return SystemReason(errno);
    if (Clock::now() >= deadline) {
      EndCommand(child);
      return "not finished " + Duration(patience) + " after the end of its input";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return {};
}

// Closes the printer and waits for its command; says why it failed, or
// nothing. A command's exit status decides: the pipe it closed says nothing.
std::string Finish() {
  const int fd = lst.fd;
  const pid_t child = lst.child;
  lst.fd = -1;
  lst.child = -1;
  if (fd < 0) return {};
  const bool closed = ::close(fd) == 0;
  const int close_error = errno;
  if (child > 0) return AwaitCommand(child);
  if (!closed) return SystemReason(close_error);
  return {};
}

// A command that takes in nothing for the patience is ended.
void AwaitRoom() {
  pollfd ready{lst.fd, POLLOUT, 0};
  if (::poll(&ready, 1, static_cast<int>(patience.count())) != 0) return;
  const pid_t child = lst.child;
  ::close(lst.fd);
  lst.fd = -1;
  lst.child = -1;
  EndCommand(child);
  DeviceFault("not reading its input for " + Duration(patience));
}

void WriteAll(std::string_view text) {
  if (lst.fd < 0) Open();
  while (!text.empty() && !lst.stopped_reading) {
    const ssize_t n = ::write(lst.fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      AwaitRoom();
      continue;
    }
    if (n < 0 && errno == EPIPE && lst.child > 0) {
      lst.stopped_reading = true;
      return;
    }
    if (n <= 0) {
      const std::string why = SystemReason(n < 0 ? errno : EIO);
      // One report: the printer is done with, so the end of the program
      // does not report it again.
      const std::string finished = Finish();
      DeviceFault(finished.empty() ? why : finished);
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void LstCheck() {
  const std::string& setting = GetSettings().lpt1;
  if (!setting.empty() && setting[0] == '|') return;
  std::string why;
  if (!CanWrite(setting, why)) RuntimeError(160, "printer \"" + setting + "\"", why);
}

void LstWrite(std::string_view text) { WriteAll(text); }

void LstWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAll(line);
}

void LstClose() {
  const std::string why = Finish();
  if (!why.empty()) DeviceFault(why);
}

void SetLstPatience(std::chrono::milliseconds p) { patience = p; }

}  // namespace tahlos
