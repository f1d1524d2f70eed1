#pragma once

#include <optional>
#include <string>

#include "platform/base/Export.h"

namespace quor {

// What the merchant receives after a successful checkout. With data level "NONE" only callId
// is present.
struct QUOR_EXPORT QuorPaymentSummary {
  std::optional<std::string> callId;
  std::optional<std::string> encPaymentData;
  std::optional<std::string> encKey;
  std::optional<std::string> lastFourDigits;
  std::optional<std::string> cardBrand;
  std::optional<std::string> cardType;
  std::optional<std::string> countryCode;
  std::optional<std::string> postalCode;
};

}  // namespace quor
