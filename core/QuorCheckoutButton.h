#pragma once

#include <string>

namespace quor {

// The drop-in checkout button. Minimal for now: only the operating-system check the
// custom-flow entry shares with it.
class QuorCheckoutButton {
 public:
  virtual ~QuorCheckoutButton() = default;
  // The device's system version is at least 6.0, compared number by number.
  static bool isOSSupported();
  // Compares dotted version texts numerically ("6.1.6" > "6.1"; missing parts count as 0).
  static int compareVersions(const std::string& a, const std::string& b);
};

}  // namespace quor
