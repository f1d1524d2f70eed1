/*
 * Reads one wallet card from JSON and tells whether its visible details differ from another
 * card's. Most fields are overwritten by each reading, but the expiry, the address contents and
 * the domestic-only flag keep their values when the answer has nothing for them, and card arts are
 * appended. The result therefore depends on the dictionary alone only when the record is fresh.
 */
#include "records/QPaymentInstrument.h"

#include "platform/base/Json.h"
#include "text/QAdditions.h"
#include "text/QUtility.h"

namespace quor {

namespace {

// A group counts when it is an array whose first element is a non-empty object. It then gives one
// art, which is handed the whole array and not just that element.
void readArtGroup(const nlohmann::json& group, std::vector<QCardArt>& arts) {
  if (!group.is_array() || group.empty()) return;
  const auto& first = group.front();
  if (!first.is_object() || first.empty()) return;
  QCardArt art;
  art.readFromJSONDictionary(group);
  arts.push_back(std::move(art));
}

}  // namespace

void QPaymentInstrument::readFromJSONDictionary(const nlohmann::json& dictionary) {
  nickName = textForKey(dictionary, "nickName");
  // A blank nickname (the wallet answers "" for a card without one) is none: the card reads by
  // its brand, not as " (x-1111)".
  if (QAdditions::isStringEmptyOrWhitespace(nickName)) nickName.reset();
  nameOnCard = textForKey(dictionary, "nameOnCard");
  lastFourDigits = textForKey(dictionary, "lastFourDigits");
  // Nested members are read in place, never copied.
  if (const auto* expiration = platform::q_memberForKey(dictionary, "expirationDate")) {
    expirationMonth = textForKey(*expiration, "month");
    expirationYear = textForKey(*expiration, "year");
  }
  // A null value takes the place of a missing payment type, so brand and type are assigned either
  // way, unlike the expiry above.
  static const nlohmann::json none;
  const auto* paymentType = platform::q_memberForKey(dictionary, "paymentType");
  cardBrand = textForKey(paymentType ? *paymentType : none, "cardBrand");
  cardType = textForKey(paymentType ? *paymentType : none, "cardType");
  // A billing address of another type is skipped, not read as an empty record.
  const auto* address = platform::q_memberForKey(dictionary, "billingAddress");
  if (address && address->is_object()) billingAddress->readFromJSONDictionary(*address);
  billingAddressId = textForKey(dictionary, "billingAddressId");
  // Set after the address is read, so the card's own identifier wins, even when it is absent. The
  // address pointer must not be null here.
  billingAddress->addressID = billingAddressId;
  verificationStatus = textForKey(dictionary, "verificationStatus");
  expired = boolValueForKey(dictionary, "expired");
  if (const auto* groups = platform::q_memberForKey(dictionary, "cardArts")) {
    if (groups->is_object() || groups->is_array()) {
      // Iterating a JSON object gives its values, so groups under names and groups in a plain list
      // are read alike.
      for (const auto& group : *groups) readArtGroup(group, cardArts);
    }
  }
  avsResponseCode = textForKey(dictionary, "avsResponseCode");
  productCode = textForKey(dictionary, "productCode");
  paymentInstrumentId = textForKey(dictionary, "id");
  accepted = boolValueForKey(dictionary, "accepted");
  isPreferredCard = boolValueForKey(dictionary, "default");
  const auto combination = textForKey(dictionary, "combinationCard");
  // An absent value equals neither letter: "A" or "C" gives true and option 1, anything else false
  // and 0.
  isCombinationCard = combination == "A" || combination == "C";
  comboCardOption = isCombinationCard ? 1 : 0;
  isComboCardSet = boolValueForKey(dictionary, "comboCardSet");
  if (textForKey(dictionary, "nonAcceptanceReason") == "DOMESTIC_ONLY") isDomesticOnly = true;
}

// Two cards that both lack a nickname count as changed, so even a card compared with itself can
// answer true. Values are compared as text: "1" and "01" differ.
bool QPaymentInstrument::visibleCardInfoChangedFrom(const QPaymentInstrument& other) const {
  auto same = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && *a == *b;
  };
  return !same(nickName, other.nickName) || !same(expirationMonth, other.expirationMonth) ||
         !same(expirationYear, other.expirationYear);
}

}  // namespace quor
