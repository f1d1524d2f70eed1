#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// The customer's addresses for one checkout. Minimal for now: only its reset.
class QAddressManager {
 public:
  static std::shared_ptr<QAddressManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QAddressManager() = default;

};

}  // namespace quor
