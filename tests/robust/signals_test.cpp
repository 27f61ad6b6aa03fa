// Signals that end or stop the real program: the files it was writing stay
// as they were with no temporary file left, and the terminal gets its mode
// and colours back; after a stop and a continue in the report, one key still
// answers its prompt.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/subprocess.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Starts a program without waiting for it; in_child runs in the child just
// before the program does.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const Env& env,
            const std::string& cwd, const std::function<void()>& in_child = [] {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const auto& [name, value] : env) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  if (chdir(cwd.c_str()) != 0) _exit(126);
  in_child();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// How the child ended: "signal N", "status N".
std::string Ended(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                             : "status " + std::to_string(WEXITSTATUS(status));
}

std::vector<std::string> Hidden(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
  return names;
}

// Four tickets exported from a template large enough that the fourth
// export, a pipe whose reader takes nothing, holds the export up while the
// first three wait whole in their temporary files.
TEST(Signals, EndingTheProgramDuringAWriteLeavesTheOldFilesAndNoTemporaryOne) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string dir = test::MakeTempDir();
    const std::string tp70 = dir + "/tp70";
    fs::create_directory(tp70);
    const std::string shipped = ReadWholeFile(std::string(TAHLOS_SOURCE_DIR) + "/assets/tp70/sndVORKAN.WKS");
    WriteWholeFile(tp70 + "/sndVORKAN.WKS", shipped + std::string(32000 - shipped.size(), ' '));
    for (const char* old : {"/sndVORKAN01.WKS", "/sndVORKAN02.WKS", "/sndVORKAN03.WKS"})
      WriteWholeFile(tp70 + old, std::string("yesterday's") + old);
    ASSERT_EQ(mkfifo((tp70 + "/sndVORKAN04.WKS").c_str(), 0644), 0);
    const int reader = open((tp70 + "/sndVORKAN04.WKS").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    const Env env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_DRIVE_D", dir}, {"TAHLOS_SEED", "3"}};
    const pid_t pid = Start(test::TahlosBinary(), {"4", "t.bin", "init", "works"}, env, dir, [] {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
    });
    const bool held = WaitUntil([&] { return Hidden(tp70).size() == 3; }, 20);
    kill(pid, sig);
    EXPECT_TRUE(held) << "the export did not get to the pipe";
    EXPECT_EQ(Ended(pid), "signal " + std::to_string(sig));
    close(reader);
    EXPECT_EQ(Hidden(tp70), std::vector<std::string>{}) << "no temporary file left";
    for (const char* old : {"/sndVORKAN01.WKS", "/sndVORKAN02.WKS", "/sndVORKAN03.WKS"})
      EXPECT_EQ(ReadWholeFile(tp70 + old), std::string("yesterday's") + old);
  }
}

// A terminal for the program: the child gets the pty as its controlling
// terminal and standard streams.
struct Terminal {
  int master = -1;
  int slave = -1;
  Terminal() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "no pty";
  }
  ~Terminal() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::function<void()> AsControllingTerminal() const {
    return [m = master, s = slave] {
      close(m);
      setsid();
      ioctl(s, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) dup2(s, fd);
      if (s > 2) close(s);
    };
  }

  // Reads what the terminal shows until text appears (true) or seconds pass.
  bool ReadUntil(const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (shown.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      shown.append(buf, static_cast<size_t>(n));
    }
    from = shown.find(text, from) + text.size();
    return true;
  }

  void Type(const std::string& keys) const { ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  bool InOwnMode() const {
    termios now{};
    tcgetattr(master, &now);
    return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
  }

  std::string shown;
  size_t from = 0;  // where the next ReadUntil looks
};

std::string MakeTickets(int count) {
  const std::string dir = test::MakeTempDir();
  WriteWholeFile(dir + "/quit.script", "at 0 key ctrl+q\nat 10 key a\n");
  test::RunOptions o;
  o.args = {std::to_string(count), "t.bin", "init"};
  o.cwd = dir;
  o.env = {{"TAHLOS_VIDEO", "headless"}, {"TAHLOS_INPUT", dir + "/quit.script"}};
  EXPECT_EQ(test::RunProgram(test::TahlosBinary(), o).status, 0);
  return dir;
}

// The report waits for a key in raw mode, in colour.
TEST(Signals, EndingTheProgramAtAPromptGivesTheTerminalBackItsModeAndColours) {
  const std::string dir = MakeTickets(20);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Terminal tty;
    const Env env = {{"TAHLOS_VIDEO", "headless"}, {"NO_COLOR", std::nullopt}, {"TERM", "xterm"}};
    const pid_t pid = Start(test::TahlosBinary(), {"20", "t.bin", "check"}, env, dir, tty.AsControllingTerminal());
    ASSERT_TRUE(tty.ReadUntil("PRESS ANY KEY TO CONTINUE...", 20)) << tty.shown;
    ASSERT_TRUE(WaitUntil([&] { return !tty.InOwnMode(); }, 10)) << "raw mode at the prompt";
    kill(pid, sig);
    EXPECT_EQ(Ended(pid), "signal " + std::to_string(sig));
    EXPECT_TRUE(tty.InOwnMode()) << "the terminal's own mode back";
    EXPECT_TRUE(tty.ReadUntil("\x1b[0m", 5)) << "the colours reset: " << tty.shown;
  }
}

// A shell with job control in the terminal, as the operator has it: Ctrl+Z
// stops the report at its prompt and gives the shell its terminal; after
// fg one key continues the report, as before the stop.
TEST(Signals, AfterAStopAndFgInTheReportOneKeyStillContinues) {
  const std::string dir = MakeTickets(20);
  Terminal tty;
  const Env env = {{"PS1", "shell$ "}, {"NO_COLOR", "1"}, {"TERM", "dumb"}, {"HISTFILE", "/dev/null"}};
  const pid_t shell = Start("/bin/bash", {"--norc", "--noprofile", "-i"}, env, dir, tty.AsControllingTerminal());
  ASSERT_TRUE(tty.ReadUntil("shell$ ", 20)) << tty.shown;
  tty.Type("TAHLOS_VIDEO=headless TAHLOS_INPUT=quit.script " + test::TahlosBinary() + " 20 t.bin check\n");
  ASSERT_TRUE(tty.ReadUntil("PRESS ANY KEY TO CONTINUE...", 20)) << tty.shown;
  ASSERT_TRUE(WaitUntil([&] { return !tty.InOwnMode(); }, 10)) << "raw mode at the prompt";
  tty.Type("\x1a");  // Ctrl+Z
  ASSERT_TRUE(tty.ReadUntil("shell$ ", 10)) << "stopped, the shell's prompt again: " << tty.shown;
  tty.Type("fg\n");
  ASSERT_TRUE(tty.ReadUntil("check", 10)) << tty.shown;  // the shell names the job it continues
  EXPECT_TRUE(WaitUntil([&] { return !tty.InOwnMode(); }, 10)) << "raw mode again";
  tty.Type("x");
  EXPECT_TRUE(tty.ReadUntil("L1: ", 10)) << "one key went on to the next page: " << tty.shown;
  tty.Type("xxxxxx");
  EXPECT_TRUE(tty.ReadUntil("Maximalni shoda je ", 10)) << tty.shown;
  tty.Type("x");
  EXPECT_TRUE(tty.ReadUntil("shell$ ", 20)) << "the show quit at its start: " << tty.shown;
  tty.Type("exit\n");
  EXPECT_EQ(Ended(shell), "status 0");
}

}  // namespace
}  // namespace tahlos
