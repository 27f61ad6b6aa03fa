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

// The command line by position, as ParamStr gives it: "" past the end.
class Parametry {
 public:
  Parametry(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
  int Pocet() const { return argc_ > 0 ? argc_ - 1 : 0; }
  std::string_view operator[](int i) const {
    return i >= 1 && i < argc_ && argv_[i] != nullptr ? std::string_view(argv_[i]) : std::string_view();
  }

 private:
  int argc_;
  const char* const* argv_;
};

// Option words and credits share parameters 3..6; later ones are never read.
constexpr int PrvniVolba = 3;
constexpr int PosledniVolba = 6;
constexpr int32_t Kredit = 250000;

// Adds Kredit to the ticket of every credit parameter and shows its money. A
// credit that does not parse or names no ticket in play is ignored.
void PocatecniKredity(const Parametry& p);

}  // namespace tahlos
