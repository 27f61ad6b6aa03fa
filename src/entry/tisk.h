// The printout of the tickets: a row a line, each number followed by a comma,
// and an empty line after each ticket. One printout is one print job: the
// printer is closed at its end, so the pages come out before the show.
#pragma once

namespace tahlos {

void PrintLosy();

}  // namespace tahlos
