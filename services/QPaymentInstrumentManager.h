#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/QCardType.h"
#include "text/QFieldRules.h"

namespace quor {

// The customer's cards for one checkout, and the checks of the card form: brand from the card
// number, length and Luhn check, expiry, security code, nickname and cardholder name.
class QPaymentInstrumentManager : public std::enable_shared_from_this<QPaymentInstrumentManager> {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QPaymentInstrumentManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QPaymentInstrumentManager() = default;

  // The six-digit ELO BINs, members JSON numbers or digit texts (compared by numeric value).
  // Empty until the card metadata has answered.
  const nlohmann::json& eloBinRange() const { return eloBinRange_; }
  void setEloBinRange(nlohmann::json bins) { eloBinRange_ = std::move(bins); }

  // Two-letter brand code of a number ("el", "qu", "am", "di", "mc"), absent when none.
  static Text determineCardType(const Text& number);
  static QCardType cardType(const Text& number);
  static QCardType cardTypeFromCardBrandString(const Text& brand);
  // Service value of the number's brand; "" when unknown.
  static std::string cardTypeString(const Text& number);
  static Text cardBrandDisplayText(QCardType type);
  static Text cardBrandDisplayTextFromBrandString(const Text& brand);
  // Against the shared manager's ELO BINs.
  static bool isELO(const Text& number);
  // The American Express ranges that ask for a four-digit security code.
  static bool isAmex(const Text& number);
  static bool isValidCreditCardNumber(const Text& number);
  static bool isCardNumberFieldValid(const Text& number);
  // "MM/YY" against the device's current month.
  static bool isExpirationFieldValid(const Text& expiry);
  static bool isCVVFieldValidForCardNumber(const Text& cvv, const Text& cardNumber);
  static bool isCVVFieldValidForCardBrand(const Text& cvv, const Text& brand);
  static bool hasRequiredLengthForCvvForCardNumber(const Text& cvv, const Text& cardNumber);
  static bool hasRequiredLengthForCvvForCardBrand(const Text& cvv, const Text& brand);
  static bool isCardNickNameFieldValid(const Text& nickname);
  static bool isCardholderNameFieldValid(const Text& name);

 private:
  nlohmann::json eloBinRange_ = nlohmann::json::array();
};

}  // namespace quor
