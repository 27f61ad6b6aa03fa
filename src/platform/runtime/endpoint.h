// ADDR:PORT as a setting writes it (TAHLOS_WEB): an IPv4 address in dotted
// form or an IPv6 one in brackets, a colon, and a port 0..65535 (0: any free
// port, which the server then names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tahlos {

struct Endpoint {
  std::string address;  // as written, without brackets
  uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

// The endpoint, or nothing with why set.
std::optional<Endpoint> ParseEndpoint(std::string_view text, std::string& why);

}  // namespace tahlos
