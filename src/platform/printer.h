// The printer LPT1 (Lst): TAHLOS_LPT1 is a file or device appended to, or
// "|command" that receives the bytes on its standard input. Opened at the
// first write; an open or write failure is run-time error 160.
#pragma once

#include <string_view>

namespace tahlos {

void LstWrite(std::string_view text);
void LstWriteLn(std::string_view text = {});  // ends the line with CR LF
// Flushes and closes the printer (a command is waited for; its failure is
// run-time error 160). Called at the end of the program.
void LstClose();

}  // namespace tahlos
