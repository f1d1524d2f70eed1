#pragma once

#include <memory>
#include <optional>

#include "platform/base/Error.h"

namespace quor {

struct QuorMerchantInfo;
class QuorPaymentInfo;

// Checks the merchant's input before a checkout starts. Each check lists every problem it
// finds at once, for the merchant's developer (the texts are not localized).
class QMCommValidator {
 public:
  // Absent, or an error of code 400.
  static std::optional<platform::Error> validateZolMerchantInfo(const std::shared_ptr<QuorMerchantInfo>& merchantInfo);
  // Absent, or an error of code 400 (no record) or 506 (problems: no currency, an amount below zero
  // or not a number, a subtotal or charge that is not a number; an absent amount passes).
  static std::optional<platform::Error> validateZolPaymentInfo(const std::shared_ptr<QuorPaymentInfo>& paymentInfo);
};

}  // namespace quor
