// tahlos-cards' command line: TICKETS N OUT.pdf with options anywhere
// (--title TEXT or --title=TEXT, ...). A wrong option stops with one line.
#pragma once

#include <optional>
#include <string>

#include "cards/cards.h"

namespace tahlos {

struct CardsCommand {
  bool help = false;
  std::optional<int> arguments;  // how many plain arguments came; 3 when the run is whole
  std::string tickets_file;
  std::string count;
  std::string out;
  CardsOptions options;
};

// The command line of argc, argv; the paper is `paper` (TAHLOS_PAPER) unless
// --paper says otherwise. Stops (Fail) at the first wrong option.
CardsCommand ReadCardsCommand(int argc, char** argv, Paper paper);

}  // namespace tahlos
