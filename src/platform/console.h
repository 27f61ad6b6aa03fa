// The text console of the ticket tools, and the keys before graphics start.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tahlos {

// Start of the program: a write to a closed pipe becomes a failed write
// (a run-time error) instead of a silent death by SIGPIPE.
void StartConsole();
// End of the program: default attributes again, the terminal's own mode back.
void EndConsole();

// Text attributes 0..15 (7 light grey, 14 yellow, 15 white): ANSI colours on a
// terminal, nothing when output is redirected or NO_COLOR is set.
void TextColor(int attribute);
void ClrScr();
// Checked writes: a failure is run-time error 101 (or 160 for a device).
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Keys from the terminal: raw single keys on a TTY (an escape sequence of an
// arrow or function key is one extended key: 0, then its scan code), one byte
// at a time from a pipe. End of input counts as a key, so nothing waits forever.
bool TerminalKeyPressed();
uint8_t TerminalReadKey();

// Forgets keys read ahead and a seen end of input (for a new standard input).
void ResetTerminalInput();

// The PC key codes of bytes typed on a terminal: plain bytes as they are, an
// escape sequence of a known key as 0 and its scan code, a lone escape as 27.
std::vector<uint8_t> DecodeTerminalKeys(std::string_view bytes);

// The key that stands for the end of the terminal's input (Enter).
inline constexpr uint8_t EndOfInputKey = 13;

}  // namespace tahlos
