/*
 * Collects the addresses of the active interfaces into a map and picks one of them by a fixed
 * order of keys.
 */
#include "text/QNetworkUtility.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <net/if.h>

namespace quor {

std::optional<std::map<std::string, std::string>> QNetworkUtility::getIPAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::map<std::string, std::string> out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface may be listed without an address, so the pointer is tested before its family is
    // read.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char buffer[INET6_ADDRSTRLEN] = {0};
    const char* family = nullptr;
    if (i->ifa_addr->sa_family == AF_INET) {
      const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      if (inet_ntop(AF_INET, &a->sin_addr, buffer, sizeof buffer)) family = "ipv4";
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      const auto* a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      if (inet_ntop(AF_INET6, &a->sin6_addr, buffer, sizeof buffer)) family = "ipv6";
    }
    // Several addresses of one family on an interface share a key, such as "en0/ipv6", and the
    // last one listed stays.
    if (family) out[std::string(i->ifa_name) + "/" + family] = buffer;
  }
  freeifaddrs(list);
  if (out.empty()) return std::nullopt;
  return out;
}

std::string QNetworkUtility::pickAddress(const std::optional<std::map<std::string, std::string>>& addresses,
                                         bool preferIPv4) {
  static const char* const kV4First[] = {"en0/ipv4", "en0/ipv6", "pdp_ip0/ipv4", "pdp_ip0/ipv6"};
  static const char* const kV6First[] = {"en0/ipv6", "en0/ipv4", "pdp_ip0/ipv6", "pdp_ip0/ipv4"};
  if (addresses) {
    // Both orders try en0 in either family before pdp_ip0: preferring IPv4 with only "en0/ipv6"
    // and "pdp_ip0/ipv4" present picks "en0/ipv6".
    for (const char* key : preferIPv4 ? kV4First : kV6First) {
      auto it = addresses->find(key);
      if (it != addresses->end()) return it->second;
    }
  }
  return "0.0.0.0";
}

std::string QNetworkUtility::getIPAddressWithPreferenceForIPv4(bool preferIPv4) {
  return pickAddress(getIPAddresses(), preferIPv4);
}

}  // namespace quor
