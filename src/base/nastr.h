#pragma once

#include <cstdint>
#include <string>

namespace tahlos {

// Decimal text without leading blanks or zeros, minus sign when negative.
std::string NaStr(int32_t co);

}  // namespace tahlos
