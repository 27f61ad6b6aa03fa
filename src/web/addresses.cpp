/*
 * Builds the list of URLs for a listening address. An unspecified address is replaced by those of
 * the machine's interfaces, while a specific one is used as it stands.
 */
#include "web/addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>

namespace tahlos {

namespace {

std::string Url(const std::string& address, bool v6, uint16_t port) {
  // The brackets keep the colons of an IPv6 address apart from the one before the port.
  return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

struct Found {
  std::string address;
  bool v6;
  bool loopback;
};

// The interfaces' addresses: IPv4, and IPv6 when asked (without link-local
// ones, which a browser cannot reach without an interface's name).
std::vector<Found> InterfaceAddresses(bool with_v6) {
  std::vector<Found> found;
  ifaddrs* list = nullptr;
  // An empty list makes PlayerUrls fall back on the listening address itself.
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // An interface may be listed without an address.
    if (i->ifa_addr == nullptr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (i->ifa_addr->sa_family == AF_INET) {
      const in_addr& a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
      inet_ntop(AF_INET, &a, text, sizeof text);
      // The whole 127 block is loopback, so only the top byte counts, once in host order.
      found.push_back({text, false, (ntohl(a.s_addr) >> 24) == 127});
    } else if (with_v6 && i->ifa_addr->sa_family == AF_INET6) {
      const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
      if (IN6_IS_ADDR_LINKLOCAL(&a)) continue;
      inet_ntop(AF_INET6, &a, text, sizeof text);
      found.push_back({text, true, IN6_IS_ADDR_LOOPBACK(&a) != 0});
    }
  }
  freeifaddrs(list);
  // Stable, so that the system's order is kept within both groups.
  std::stable_partition(found.begin(), found.end(), [](const Found& f) { return !f.loopback; });
  return found;
}

}  // namespace

std::vector<std::string> PlayerUrls(const std::string& address, uint16_t port) {
  const bool v6 = address.find(':') != std::string::npos;
  std::vector<std::string> urls;
  if (address == "0.0.0.0" || address == "::") {
    for (const Found& f : InterfaceAddresses(v6)) {
      const std::string url = Url(f.address, f.v6, port);
      // The same address can turn up on more than one entry.
      if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(url);
    }
  }
  if (urls.empty()) urls.push_back(Url(address, v6, port));
  return urls;
}

}  // namespace tahlos
