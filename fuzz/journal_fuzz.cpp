// The journal reader on any bytes: it never reads out of bounds, and what it
// accepts fits together (every index a resumed show takes from it is in
// range) and reads back the same once written again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "journal/record.h"

namespace {

template <typename T>
void Put(std::string& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}

// The bytes as a journal's contents, under a header that fits them, so the
// reader gets past its checksum to the contents themselves.
std::string Wrapped(std::string_view contents) {
  std::string out = "TAHLOSJ\n";
  Put(out, tahlos::journal::kFormat);
  Put(out, static_cast<uint32_t>(contents.size()));
  Put(out, tahlos::journal::HashOf(contents));
  out.append(contents);
  return out;
}

void Check(std::string_view bytes) {
  using namespace tahlos::journal;
  Defect vada = Defect::None;
  std::string why;
  const std::optional<Record> z = Decode(bytes, vada, why);
  if (!z) {
    if (vada == Defect::None || why.empty()) std::abort();
    return;
  }
  if (z->game.PocetLosu < 1 || z->game.PocetLosu > 20 || z->Draws() == 0 || z->Draws() > 100) std::abort();
  const std::optional<Record> again = Decode(Encode(*z), vada, why);
  if (!again || !(*again == *z)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  if (bytes.size() > 24) Check(Wrapped(bytes.substr(24)));
  return 0;
}
