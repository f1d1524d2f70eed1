#pragma once

#include <map>
#include <optional>
#include <string>

namespace quor {

// The device's IP addresses (kept for completeness; the checkout itself does not call it).
class QNetworkUtility {
 public:
  // "<interface>/ipv4" or "<interface>/ipv6" to the address text, for every interface that is
  // up and not the loopback; absent when there is none.
  static std::optional<std::map<std::string, std::string>> getIPAddresses();
  // First of en0 and pdp_ip0 in the preferred family order, else "0.0.0.0".
  static std::string getIPAddressWithPreferenceForIPv4(bool preferIPv4);
  // The choice itself, over a given address map.
  static std::string pickAddress(const std::optional<std::map<std::string, std::string>>& addresses, bool preferIPv4);
};

}  // namespace quor
