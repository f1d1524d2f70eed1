#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// The customer's cards for one checkout. Minimal for now: only its reset.
class QPaymentInstrumentManager {
 public:
  static std::shared_ptr<QPaymentInstrumentManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QPaymentInstrumentManager() = default;

};

}  // namespace quor
