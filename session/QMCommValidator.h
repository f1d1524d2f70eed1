#pragma once

#include <memory>
#include <optional>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace quor {

struct QuorMerchantInfo;
class QuorPaymentInfo;

// Checks the merchant's input before a checkout starts. Each check lists every problem it
// finds at once, for the merchant's developer (the texts are not localized).
class QMCommValidator {
 public:
  // How deep the merchant's custom data may nest (arrays and objects, the data itself included):
  // the intent request carries it three levels down (the request, its customData, the nvPair
  // list), and the service client reads no JSON nested deeper than kMaxJsonNestingDepth.
  static constexpr int kCustomDataMaxDepth = platform::kMaxJsonNestingDepth - 3;

  // Absent, or an error of code 400.
  static std::optional<platform::Error> validateZolMerchantInfo(const std::shared_ptr<QuorMerchantInfo>& merchantInfo);
  // Absent, or an error of code 400 (no record) or 506 (problems: no currency, an amount below zero
  // or not a number, a subtotal or charge that is not a number; an absent amount passes).
  static std::optional<platform::Error> validateZolPaymentInfo(const std::shared_ptr<QuorPaymentInfo>& paymentInfo);
};

}  // namespace quor
