/*
 * Splits an address and port at the last colon and accepts only a numeric IPv4 address or a
 * bracketed IPv6 one, returning the address as text without brackets.
 */
#include "platform/runtime/endpoint.h"

#include <arpa/inet.h>

#include <charconv>

namespace tahlos {

std::optional<Endpoint> ParseEndpoint(std::string_view text, std::string& why) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    why = "no :PORT";
    return std::nullopt;
  }
  std::string_view address = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars stops at the first non-digit, so the check on end refuses 80x; 65536 fails the
  // range.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value > 65535) {
    why = "the port is not a whole number in 0..65535";
    return std::nullopt;
  }
  const bool bracketed = address.size() >= 2 && address.front() == '[' && address.back() == ']';
  if (bracketed) address = address.substr(1, address.size() - 2);
  const std::string literal(address);
  unsigned char bytes[16];
  // inet_pton would see only the text before a NUL, while literal keeps the rest.
  const bool ok = literal.find('\0') == std::string::npos &&
                  inet_pton(bracketed ? AF_INET6 : AF_INET, literal.c_str(), bytes) == 1;
  if (!ok) {
    why = bracketed ? "not an IPv6 address in brackets" : "not an IPv4 address (IPv6 goes in brackets)";
    return std::nullopt;
  }
  return Endpoint{literal, static_cast<uint16_t>(value)};
}

}  // namespace tahlos
