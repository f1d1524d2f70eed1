#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/QAddress.h"
#include "records/QCardArt.h"
#include "records/QJSONSerializable.h"

namespace quor {

inline constexpr const char* CARD_VERIFIED = "VERIFIED";

// One card of the customer's wallet, read from the service or filled from the card form.
struct QPaymentInstrument : QJSONSerializable {
  std::optional<std::string> paymentInstrumentId;
  std::optional<std::string> nickName;
  std::optional<std::string> nameOnCard;
  std::optional<std::string> lastFourDigits;
  std::optional<std::string> expirationMonth;
  std::optional<std::string> expirationYear;
  std::optional<std::string> cardBrand;
  std::optional<std::string> cardType;
  std::shared_ptr<QAddress> billingAddress = std::make_shared<QAddress>();
  std::optional<std::string> billingAddressId;
  std::optional<std::string> verificationStatus;
  bool expired = false;
  std::vector<QCardArt> cardArts;
  std::optional<std::string> avsResponseCode;
  std::optional<std::string> productCode;
  bool accepted = false;
  bool isPreferredCard = false;
  bool isCombinationCard = false;
  std::int32_t comboCardOption = 0;
  bool isComboCardSet = false;
  bool isDomesticOnly = false;
  // Only for a card typed in this checkout; never read from or written to an answer here.
  std::optional<std::string> accountNumber;
  std::optional<std::string> cvv;
  bool disabledFor3DS = false;
  bool comboProcessMethodChanged = false;

  // One card object of an answer.
  void readFromJSONDictionary(const nlohmann::json& dictionary) override;
  // Whether the nickname, expiry month or expiry year differs; a missing value on either side
  // never counts as equal.
  bool visibleCardInfoChangedFrom(const QPaymentInstrument& other) const;
};

}  // namespace quor
