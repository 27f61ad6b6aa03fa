// The text console of the ticket tools, and the keys before graphics start.
#pragma once

#include <cstdint>
#include <string_view>

namespace tahlos {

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

}  // namespace tahlos
