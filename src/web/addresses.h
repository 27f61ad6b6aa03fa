// The addresses at which players reach the pages of a server listening on an
// address: itself, or for an unspecified one (0.0.0.0, ::) every address of
// the machine's interfaces (getifaddrs) that it covers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tahlos {

// "http://ADDR:PORT/" for each, IPv6 in brackets; loopback last.
std::vector<std::string> PlayerUrls(const std::string& address, uint16_t port);

}  // namespace tahlos
