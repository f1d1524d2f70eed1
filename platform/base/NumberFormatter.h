#pragma once

#include <optional>
#include <string>

#include "platform/base/Decimal.h"

namespace quor::platform {

// Number and currency texts through ICU, from the exact decimal value (never via a double).
// Locale ids are the platform's ("en_US", "fr_CA"). Rounding to the pattern's digits is half
// to even, the platform formatter's default.
class NumberFormatter {
 public:
  // `pattern` is a decimal pattern of the platform's syntax ("#,##0.00", "0.###").
  // Absent for not-a-number or a pattern ICU rejects.
  static std::optional<std::string> format(const Decimal& value, const std::string& localeId,
                                           const std::string& pattern);
  // The locale's currency style for an ISO 4217 code ("USD"): "$1,234.50" in en_US,
  // "1 234,50 €" in fr_FR. Absent for not-a-number or a code that is not three letters.
  static std::optional<std::string> formatCurrency(const Decimal& value, const std::string& localeId,
                                                   const std::string& currencyCode);
};

}  // namespace quor::platform
