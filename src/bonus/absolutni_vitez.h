#pragma once

#include "base/globals.h"

namespace tahlos {

// The tickets in play whose money equals the highest amount of at least 0.
TMnozina AbsolutniVitezove();

}  // namespace tahlos
