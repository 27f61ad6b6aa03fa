// The printout of the tickets: a row a line, each number followed by a comma,
// and an empty line after each ticket.
#pragma once

namespace tahlos {

void PrintLosy();

}  // namespace tahlos
