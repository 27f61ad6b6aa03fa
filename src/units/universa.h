#pragma once

namespace tahlos {

// Waits for one key press: for an extended key its scan code, otherwise the
// character in upper case.
void ReadChar(char& ch);

}  // namespace tahlos
