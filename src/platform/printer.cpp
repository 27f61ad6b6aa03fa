#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/files.h"
#include "platform/halt.h"
#include "platform/settings.h"

extern char** environ;

namespace tahlos {

namespace {

struct Printer {
  int fd = -1;
  pid_t child = -1;      // the command that prints, when TAHLOS_LPT1 is "|command"
  std::string what;      // for messages
};

Printer lst;

[[noreturn]] void DeviceFault(std::string_view reason) { RuntimeError(160, lst.what, reason); }

void OpenCommand(const std::string& command) {
  lst.what = "printer command \"" + command + "\"";
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) DeviceFault(SystemReason(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid;
  const int err = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (err != 0) {
    ::close(ends[1]);
    DeviceFault(SystemReason(err));
  }
  lst.fd = ends[1];
  lst.child = pid;
}

void Open() {
  // A printer that went away must fail a write, not end the program silently.
  signal(SIGPIPE, SIG_IGN);
  const std::string& setting = GetSettings().lpt1;
  if (!setting.empty() && setting[0] == '|') {
    OpenCommand(setting.substr(1));
    return;
  }
  lst.what = "printer \"" + setting + "\"";
  lst.fd = ::open(setting.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (lst.fd < 0) DeviceFault(SystemReason(errno));
}

// Closes the printer and waits for its command; says why it failed, or
// nothing. A command's own exit status says more than the pipe it closed.
std::string Finish() {
  const int fd = lst.fd;
  const pid_t child = lst.child;
  lst.fd = -1;
  lst.child = -1;
  if (fd < 0) return {};
  const bool closed = ::close(fd) == 0;
  const int close_error = errno;
  if (child > 0) {
    int status = 0;
    pid_t r;
    do r = ::waitpid(child, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r < 0) return SystemReason(errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  }
  if (!closed) return SystemReason(close_error);
  return {};
}

void WriteAll(std::string_view text) {
  if (lst.fd < 0) Open();
  while (!text.empty()) {
    const ssize_t n = ::write(lst.fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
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

}  // namespace tahlos
