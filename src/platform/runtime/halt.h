// How the program ends, and how it says what went wrong. Every end (usage
// text, a stop for bad input, the quit dialog, a run-time I/O error, a closed
// window) unwinds to main as a Halt, so tests can run whole programs in one
// process. What fails beside the show (a screenshot, the journal, the sound)
// is one line on stderr, and the show goes on.
#pragma once

#include <string>
#include <string_view>

namespace tahlos {

struct Halt {
  int status;
  bool closed = false;  // the window was closed: an end the program did not choose
};

// Ends the program with the given exit status.
[[noreturn]] void Exit(int status);

// The old run-time's I/O error report: "Runtime error N" with a plain
// explanation (what, the system's reason) on stderr, then exit status N.
// Numbers: 100 disk read error, 101 disk write error, 103 file not open,
// 160 device write fault.
[[noreturn]] void RuntimeError(int number, std::string_view what, std::string_view reason);

// One line on stderr, then exit status 1: a stop for bad input or a failed
// operation.
[[noreturn]] void Fail(std::string_view line);

// One line on stderr, flushed, and the program goes on. Safe from any
// thread: the line is written whole, never mixed with another.
void Warn(std::string_view line);

}  // namespace tahlos
