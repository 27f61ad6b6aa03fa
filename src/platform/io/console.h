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

// Text attributes 0..15 (7 light grey, 14 yellow, 15 white) on the PC's black
// background: ANSI colours on a terminal, foreground and background, nothing
// when output is redirected or NO_COLOR is set.
void TextColor(int attribute);
void ClrScr();
// Checked writes: a failure is run-time error 101 (or 160 for a device).
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Keys from the terminal: on a TTY one key press is one key, whatever bytes
// the terminal sends for it (see DecodeTerminalKeys); from a pipe one byte at
// a time. End of input counts as a key, so nothing waits forever.
bool TerminalKeyPressed();
uint8_t TerminalReadKey();

// True once the terminal's input has ended and every key before the end was
// read: the last key read stood for no key press.
bool TerminalInputEnded();

// Forgets keys read ahead and a seen end of input (for a new standard input).
void ResetTerminalInput();

// The PC key codes of bytes typed on a terminal: plain bytes as they are, a
// UTF-8 character as its code page 852 byte, an escape sequence of a known key
// (Alt with a key: the escape before it) as 0 and its scan code, a lone escape
// as 27. A key the PC has no code for (a sequence of its own, a character
// outside the code page) is 0 and scan code 0: one key, which answers "any key".
std::vector<uint8_t> DecodeTerminalKeys(std::string_view bytes);

// The key that stands for the end of the terminal's input (Enter).
inline constexpr uint8_t EndOfInputKey = 13;

}  // namespace tahlos
