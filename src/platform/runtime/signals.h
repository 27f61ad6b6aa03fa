// What a signal that ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT) must
// still put right before the program dies of it: temporary files in progress
// are removed, so only the files as they were remain, and the terminal gets
// its own mode and colours back. A stop (SIGTSTP) gives the terminal back too
// and takes raw mode up again when the program continues.
#pragma once

#include <termios.h>

namespace tahlos {

// Installs the handlers (at start-up; again after someone else had them).
void InstallStopHandlers();
// Leaves SIGINT and SIGTERM to their default, for a window library that
// turns them into a quit request of its own.
void ReleaseInterruptSignals();

// Ends the program at once with status, putting right what an ending signal
// does (temporary files, the terminal) and running nothing else: for when
// the rest of the program can no longer be trusted to end, such as a lost
// window system that would hang any call into it. why goes to stderr first.
[[noreturn]] void EndAtOnce(const char* why, int status);

// A temporary file in progress: removed on such a signal until forgotten.
// Returns a ticket for ForgetTempFile, or -1 when too many are in progress.
// Make and remember it within a TempFileInTheMaking, so that a signal on any
// thread waits until it is remembered; make none when the program is Ending.
class TempFileInTheMaking {
 public:
  TempFileInTheMaking();
  ~TempFileInTheMaking();
  bool Ending() const;
  TempFileInTheMaking(const TempFileInTheMaking&) = delete;
  TempFileInTheMaking& operator=(const TempFileInTheMaking&) = delete;
};
int RememberTempFile(const char* path);
void ForgetTempFile(int ticket);

// The terminal is in raw mode (saved: the mode to give back), or no longer.
void TerminalInRawMode(const termios& saved, const termios& raw);
void TerminalInOwnMode();
// Colours were sent to the terminal (reset on a signal), or reset again.
void TerminalColoured(bool coloured);

}  // namespace tahlos
