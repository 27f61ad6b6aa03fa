// The cue hook and the cue folder: every event of the show names a wave file
// by its DOS path under Cesta; the host decides what, if anything, it hears.
#pragma once

#include <string>
#include <string_view>

#include "facts/show_facts.h"

namespace tahlos {

inline constexpr std::string_view Cesta = facts::kCueFolder;

// Names the wave file at this full path; returns at once.
void Hraj(std::string_view co);

// The full path of a file in the cue folder.
std::string CestaK(std::string_view jmeno);

// Names the cue folder's file jmeno.
void HrajSoubor(std::string_view jmeno);

}  // namespace tahlos
