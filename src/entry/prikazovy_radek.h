// Reading the command line as the old run-time's ParamStr and Val did.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tahlos {

// The whole text as a decimal integer (an optional sign, then digits), or
// nothing when it is no such number or does not fit in 32 bits.
std::optional<int32_t> CeleCislo(std::string_view text);

// The ticket a credit parameter ("=" then the ticket number) names: its
// second and third characters as a number. Nothing when it is no credit or
// the number does not parse.
std::optional<int32_t> KreditLosu(std::string_view param);

}  // namespace tahlos
