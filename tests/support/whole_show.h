// A whole seeded headless show with the automatic operator, run in this
// process through TahlosMain (its text output to /dev/null), and every state
// the state model published in it. Settings it changes come back after.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/watch.h"
#include "state/show_state.h"

namespace tahlos::test {

struct WholeShow {
  int status = -1;
  std::vector<std::pair<uint32_t, ShowState>> states;  // (clock ms, state)
};

// The tickets file is made (init) in dir.
WholeShow PlayWholeShow(int tickets, uint64_t seed, const std::string& dir);
// The same show with this maker of what stands beside it instead (no states kept).
int PlayWholeShowBeside(int tickets, uint64_t seed, const std::string& dir, BesideMaker beside);

}  // namespace tahlos::test
