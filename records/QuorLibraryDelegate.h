#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/Error.h"
#include "platform/base/Export.h"

namespace quor::platform {
class ViewController;
}

namespace quor {

class QuorPaymentInfo;
struct QuorPaymentSummary;

// What the merchant's app implements to start a checkout and learn how it ended. Every call
// happens on the main thread. The optional methods have default bodies that do what the
// library does when the merchant leaves them out.
class QUOR_EXPORT QuorLibraryDelegate {
 public:
  virtual ~QuorLibraryDelegate() = default;

  virtual std::shared_ptr<QuorPaymentInfo> paymentInfo() = 0;
  // 1 production, 2 sandbox.
  virtual std::int32_t quorServer() = 0;

  virtual void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& /*summary*/) {}
  virtual void checkoutCancelled() {}
  virtual void checkoutFailedWithError(const platform::Error& /*error*/) {}

  // Absent: not implemented.
  virtual std::optional<bool> suppressDynamicButton() { return std::nullopt; }
  virtual std::optional<bool> suppressEnrollment() { return std::nullopt; }
  virtual std::optional<bool> disableFBAppEvents() { return std::nullopt; }
  // The merchant's screen to present the checkout over; null: let the library find one.
  virtual std::shared_ptr<platform::ViewController> baseViewControllerForSDKLaunch() { return nullptr; }
};

}  // namespace quor
