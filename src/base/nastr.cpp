/*
 * Turns 32-bit integers into decimal text with the standard library's conversion.
 */
#include "base/nastr.h"

namespace tahlos {

std::string NaStr(int32_t co) { return std::to_string(co); }

}  // namespace tahlos
