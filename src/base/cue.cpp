/*
 * Joins cue file names to the cue folder's path and passes them to the host.
 */
#include "base/cue.h"

#include "platform/host/host.h"

namespace tahlos {

void Hraj(std::string_view co) { TheHost().Cue(co); }

std::string CestaK(std::string_view jmeno) { return std::string(Cesta) + std::string(jmeno); }

void HrajSoubor(std::string_view jmeno) { Hraj(CestaK(jmeno)); }

}  // namespace tahlos
