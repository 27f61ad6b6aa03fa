// The tickets check on the bytes of a tickets file: it must name exactly the
// first cell that is out of its column's range or repeats a number of its
// ticket, and accept a set without one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "base/globals.h"
#include "entry/losy.h"
#include "platform/runtime/halt.h"

namespace {

using namespace tahlos;

// The first bad cell as (ticket, column, row), ticket 0 when there is none.
struct Bunka {
  int los = 0, c = 0, r = 0;
};

Bunka PrvniSpatna(std::span<const uint8_t> b) {
  for (size_t i = 0; i + BajtuLosu <= b.size(); i += BajtuLosu) {
    for (size_t j = 0; j < BajtuLosu; ++j) {
      const int c = static_cast<int>(j / 5) + 1;
      const int v = b[i + j];
      const bool v_sloupci = v > (c - 1) * 20 && v <= c * 20;
      const bool opakuje = std::find(b.begin() + static_cast<ptrdiff_t>(i), b.begin() + static_cast<ptrdiff_t>(i + j),
                                     b[i + j]) != b.begin() + static_cast<ptrdiff_t>(i + j);
      if (!v_sloupci || opakuje) return {static_cast<int>(i / BajtuLosu) + 1, c, static_cast<int>(j % 5) + 1};
    }
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bajty(data, std::min<size_t>(size, BajtuLosu * PocetLosuMax));
  const std::string chyba = ChybaLosu(bajty);
  const Bunka spatna = PrvniSpatna(bajty);
  if (spatna.los == 0) {
    if (!chyba.empty()) std::abort();
    // A valid set passes the check of the loaded tickets too.
    PocetLosu = static_cast<int16_t>(bajty.size() / BajtuLosu);
    for (int los = 1; los <= PocetLosu; ++los)
      for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r) Losy[los][c][r] = bajty[static_cast<size_t>(BajtuLosu * (los - 1) + 5 * (c - 1) + r - 1)];
    try {
      KontrolujLosy();
    } catch (const Halt&) {
      std::abort();
    }
    return 0;
  }
  const std::string kde = "Invalid ticket " + std::to_string(spatna.los) + ": column " + Pis[spatna.c] + ", row " +
                          std::to_string(spatna.r) + " ";
  if (chyba.rfind(kde, 0) != 0) std::abort();
  return 0;
}
