/*
 * Turns command line text into numbers and gives the opening credits to the tickets named there.
 */
#include "entry/prikazovy_radek.h"

#include "base/globals.h"
#include "screen/score.h"

namespace tahlos {

std::optional<int32_t> CeleCislo(std::string_view text) {
  size_t i = 0;
  bool zaporne = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) zaporne = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // One above INT32_MAX is let through so that -2147483648 can still parse; stopping here also
    // keeps v from overflowing on long input.
    if (v > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (zaporne) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::optional<int32_t> KreditLosu(std::string_view param) {
  if (param.empty() || param[0] != '=') return std::nullopt;
  // At most two characters are read, so "=123" names ticket 12, while "=" alone gives nothing.
  return CeleCislo(param.substr(1, 2));
}

void PocatecniKredity(const Parametry& p) {
  for (int i = PrvniVolba; i <= PosledniVolba; ++i) {
    const std::optional<int32_t> los = KreditLosu(p[i]);
    if (!los || *los < 1 || *los > PocetLosu) continue;
    // A second credit for the ticket must not write over the amount shown.
    SmazScore(static_cast<uint8_t>(*los));
    // SatAdd builds on the earlier amount, so a ticket named twice gets the credit twice.
    Score[static_cast<size_t>(*los)] = SatAdd(Score[static_cast<size_t>(*los)], Kredit);
    ZvysScore(static_cast<uint8_t>(*los));
  }
}

}  // namespace tahlos
