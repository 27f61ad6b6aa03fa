#pragma once

namespace tahlos {

// The whole program: TAHLOS PocetLosu SouborSLosy [init] [check] [print] [works].
// Returns the exit status (every Halt ends here).
int TahlosMain(int argc, const char* const* argv);

}  // namespace tahlos
