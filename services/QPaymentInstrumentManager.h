#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "records/QAddress.h"
#include "records/QPaymentInstrument.h"
#include "services/QCardType.h"
#include "text/QFieldRules.h"

namespace quor {

// The customer's cards for one checkout, and the checks of the card form: brand from the card
// number, length and Luhn check, expiry, security code, nickname and cardholder name; and the
// card operations on the service.
class QPaymentInstrumentManager : public std::enable_shared_from_this<QPaymentInstrumentManager> {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QPaymentInstrumentManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();

  QPaymentInstrumentManager() = default;

  // Error first, card second; on the main thread.
  using CardCompletion =
      std::function<void(const std::optional<platform::Error>&, const std::shared_ptr<QPaymentInstrument>&)>;
  using DeleteCompletion = std::function<void(const std::optional<platform::Error>&)>;

  // Asks the service for the ELO BINs; the built-in list stands in when that fails. The answer
  // holds this manager weakly. sharedInstance() starts it once a merchant key is configured.
  void fetchELOCardBins();
  static const std::vector<long long>& builtInELOBins();

  void addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card, const Text& withExistingBillingAddressId,
                            CardCompletion completionHandler);
  void addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card, std::shared_ptr<QAddress> withBillingAddress,
                            CardCompletion completionHandler);
  void updatePaymentInstrument(std::shared_ptr<QPaymentInstrument> card, std::shared_ptr<QAddress> newAddress,
                               CardCompletion completionHandler);
  void updatePaymentInstrument(std::shared_ptr<QPaymentInstrument> card, const Text& existingBillingAddressId,
                               CardCompletion completionHandler);
  void deletePaymentInstrument(const Text& paymentInstrumentId, DeleteCompletion completionHandler);

  static std::shared_ptr<QPaymentInstrument> getPaymentInstrumentForId(const Text& paymentInstrumentId);
  // errorCode: the transport error code; responseCode: the HTTP status (0 without an answer).
  static platform::Error handleAddPIErrorWithErrorCode(long errorCode, long responseCode, long detailCode);
  static platform::Error handleUpdatePIErrorWithErrorCode(long errorCode, long responseCode, long detailCode);

  static bool isCardBrandSupportedByMerchant(const Text& brand);
  static bool isCardBrandFromCardNumberSupportedByMerchant(const Text& number);
  static bool isUserEnteredCardTypeSupportedByMerchant(const Text& number) {
    return isCardBrandFromCardNumberSupportedByMerchant(number);
  }
  static bool isUserEnteredCardPresentInMerchantConfigArray(const Text& code);
  std::string getAcceptedCardTypeListString() const;

  const Text& requestedCardTypeForComboCard() const { return requestedCardTypeForComboCard_; }
  void setRequestedCardTypeForComboCard(Text v) { requestedCardTypeForComboCard_ = std::move(v); }
  const std::shared_ptr<QAddress>& shippingAddress() const { return shippingAddress_; }
  void setShippingAddress(std::shared_ptr<QAddress> v) { shippingAddress_ = std::move(v); }
  void setBillingAddresses(std::vector<std::shared_ptr<QAddress>> v) { billingAddresses_ = std::move(v); }

  // Appends the card unless one with the same identifier (text equality) is listed.
  void addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card);
  // The customer's default card: its flag set, the flag of every other card cleared (copies of
  // the same card, by identifier, keep theirs), so that one card at most is the default.
  void markPreferredPaymentInstrument(const std::shared_ptr<QPaymentInstrument>& card);

  const std::vector<std::shared_ptr<QPaymentInstrument>>& paymentInstruments() const { return paymentInstruments_; }
  void setPaymentInstruments(std::vector<std::shared_ptr<QPaymentInstrument>> v) { paymentInstruments_ = std::move(v); }
  const std::shared_ptr<QPaymentInstrument>& selectedPaymentInstrument() const { return selectedPaymentInstrument_; }
  void setSelectedPaymentInstrument(std::shared_ptr<QPaymentInstrument> v) {
    selectedPaymentInstrument_ = std::move(v);
  }
  const std::shared_ptr<QPaymentInstrument>& preferredPaymentInstrument() const { return preferredPaymentInstrument_; }
  void setPreferredPaymentInstrument(std::shared_ptr<QPaymentInstrument> v) {
    preferredPaymentInstrument_ = std::move(v);
  }
  std::vector<std::shared_ptr<QAddress>>& billingAddresses() { return billingAddresses_; }
  const std::vector<std::string>& acceptedCardTypesByMerchant() const { return acceptedCardTypesByMerchant_; }
  void setAcceptedCardTypesByMerchant(std::vector<std::string> v) { acceptedCardTypesByMerchant_ = std::move(v); }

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
  std::vector<std::shared_ptr<QPaymentInstrument>> paymentInstruments_;
  std::shared_ptr<QPaymentInstrument> selectedPaymentInstrument_;
  std::shared_ptr<QPaymentInstrument> preferredPaymentInstrument_;
  std::vector<std::shared_ptr<QAddress>> billingAddresses_;
  std::vector<std::string> acceptedCardTypesByMerchant_;
  nlohmann::json eloBinRange_ = nlohmann::json::array();
  Text requestedCardTypeForComboCard_;
  std::shared_ptr<QAddress> shippingAddress_;

  void placeReturnedCard(const std::shared_ptr<QPaymentInstrument>& card);
  // A card the service returned becomes the default: marked, and a new personalised button
  // picture asked for unless the checkout came from the express button.
  void preferReturnedCard(const std::shared_ptr<QPaymentInstrument>& card);
  void takeInBillingAddress(const nlohmann::json& cardObject);
  void addKnownBillingAddress(const Text& billingAddressId);
  void removeCardWithId(const Text& paymentInstrumentId);
};

}  // namespace quor
