#include "platform/runtime/signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

namespace tahlos {

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Fixed storage: the handler may read it at any moment and must not allocate.
// A slot is free, taken (its path being written) or in use.
constexpr int kTempSlots = 64;
enum Slot : int { kFree, kTaken, kInUse };
char temp_paths[kTempSlots][PATH_MAX];
std::atomic<int> temp_slots[kTempSlots];

// Once an ending signal has come, no temporary file is begun; the handler
// waits for those in the making on other threads, and one caught while this
// thread makes one is raised again when it is remembered.
std::atomic<int> in_the_making{0};
std::atomic<int> ending{0};
std::atomic<int> waiting_signal{0};
thread_local volatile sig_atomic_t making_here = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void AwaitTheMaking() {
  for (int waits = 0; in_the_making.load() > 0 && waits < 1000; ++waits) {
    const timespec ms{0, 1'000'000};
    nanosleep(&ms, nullptr);
  }
}

termios own_mode;
termios raw_mode;
volatile sig_atomic_t in_raw_mode = 0;
volatile sig_atomic_t coloured = 0;

void GiveTerminalBack() {
  if (in_raw_mode) tcsetattr(STDIN_FILENO, TCSANOW, &own_mode);
  if (coloured && isatty(STDOUT_FILENO) == 1) {
    static const char kReset[] = "\x1b[0m";
    (void)!::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  }
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// What every ending puts right: no temporary file stays, the terminal is its own again.
void PutRightBeforeTheEnd() {
  AwaitTheMaking();
  for (int i = 0; i < kTempSlots; ++i)
    if (temp_slots[i].load() == kInUse) ::unlink(temp_paths[i]);
  GiveTerminalBack();
}

extern "C" void OnEndSignal(int sig) {
  ending.store(1);
  if (making_here) {
    waiting_signal.store(sig);
    return;
  }
  PutRightBeforeTheEnd();
  signal(sig, SIG_DFL);
  Unblock(sig);
  raise(sig);
}

extern "C" void OnSuspend(int sig);

void Handle(int sig, void (*handler)(int)) {
  struct sigaction now {};
  if (sigaction(sig, nullptr, &now) != 0) return;
  // An ignored signal (nohup, a shell without job control) stays ignored.
  if (now.sa_handler == SIG_IGN) return;
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  sigaction(sig, &act, nullptr);
}

extern "C" void OnSuspend(int sig) {
  const int saved_errno = errno;
  const bool was_raw = in_raw_mode != 0;
  if (was_raw) tcsetattr(STDIN_FILENO, TCSANOW, &own_mode);
  signal(sig, SIG_DFL);
  Unblock(sig);
  raise(sig);  // stopped here until the shell continues the program
  Handle(sig, OnSuspend);
  if (was_raw && in_raw_mode) tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
  errno = saved_errno;
}

}  // namespace

void InstallStopHandlers() {
  for (int sig : kEndSignals) Handle(sig, OnEndSignal);
  Handle(SIGTSTP, OnSuspend);
}

void EndAtOnce(const char* why, int status) {
  ending.store(1);
  PutRightBeforeTheEnd();
  (void)!::write(STDERR_FILENO, why, std::strlen(why));
  (void)!::write(STDERR_FILENO, "\n", 1);
  ::_exit(status);
}

void ReleaseInterruptSignals() {
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == OnEndSignal) signal(sig, SIG_DFL);
  }
}

TempFileInTheMaking::TempFileInTheMaking() {
  making_here = 1;
  ++in_the_making;
}

bool TempFileInTheMaking::Ending() const { return ending.load() != 0; }

TempFileInTheMaking::~TempFileInTheMaking() {
  --in_the_making;
  making_here = 0;
  if (const int sig = waiting_signal.exchange(0); sig != 0) raise(sig);
}

int RememberTempFile(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int free = kFree;
    if (!temp_slots[i].compare_exchange_strong(free, kTaken)) continue;
    std::strcpy(temp_paths[i], path);
    temp_slots[i].store(kInUse);
    return i;
  }
  return -1;
}

void ForgetTempFile(int ticket) {
  if (ticket >= 0 && ticket < kTempSlots) temp_slots[ticket].store(kFree);
}

void TerminalInRawMode(const termios& saved, const termios& raw) {
  in_raw_mode = 0;
  own_mode = saved;
  raw_mode = raw;
  in_raw_mode = 1;
}

void TerminalInOwnMode() { in_raw_mode = 0; }

void TerminalColoured(bool on) { coloured = on ? 1 : 0; }

}  // namespace tahlos
