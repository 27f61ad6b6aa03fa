// TAHLOS_WEB's ADDR:PORT on any text: a value is taken or refused with a
// reason, never both; one taken, written back (brackets for IPv6), parses
// again to the same endpoint.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/runtime/endpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tahlos;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<Endpoint> e = ParseEndpoint(text, why);
  if (!e) {
    if (why.empty()) std::abort();
    return 0;
  }
  const bool v6 = e->address.find(':') != std::string::npos;
  const std::string again = (v6 ? "[" + e->address + "]" : e->address) + ":" + std::to_string(e->port);
  std::string why_again;
  if (ParseEndpoint(again, why_again) != e) std::abort();
  return 0;
}
