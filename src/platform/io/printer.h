// The printer LPT1 (Lst): TAHLOS_LPT1 is a file or device appended to, or
// "|command" that receives the bytes on its standard input. Opened at the
// first write of a printout and closed when the printout ends, so one
// printout is one print job. An open, write or close failure is run-time
// error 160.
#pragma once

#include <chrono>
#include <string_view>

namespace tahlos {

// Before anything is written: a printer file or device that cannot be
// written is run-time error 160 now (a command can only be known by running
// it).
void LstCheck();

void LstWrite(std::string_view text);
void LstWriteLn(std::string_view text = {});  // ends the line with CR LF

// Ends the print job: closes the printer and waits for its command, whose
// exit status decides success (a command that exits 0 without reading all
// of its input has printed). A failure, or a command still running
// kLstPatience after its input ended, is run-time error 160; the command is
// then ended. Nothing to do when the printer is not open.
void LstClose();

inline constexpr std::chrono::milliseconds kLstPatience{30'000};
// Tests shorten the wait for a command that never exits; the program keeps
// kLstPatience.
void SetLstPatience(std::chrono::milliseconds patience);

}  // namespace tahlos
