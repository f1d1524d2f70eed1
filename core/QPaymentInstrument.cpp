/*
 * Fills a card record from one JSON dictionary and tells whether the details a customer sees
 * differ between two such records. Most values are read straight from the dictionary, while the
 * expiry, the card type, the billing address and the card arts come from nested values. cardArts
 * is only appended to, so arts read earlier stay ahead of new ones.
 */
#include "core/QPaymentInstrument.h"

#include "text/QUtility.h"

namespace quor {

namespace {

void readArtGroup(const nlohmann::json& group, std::vector<QCardArt>& arts) {
  // A group without entries, or whose first entry is not a filled object, adds no art. The
  // emptiness test must stay ahead of front(), which needs at least one entry.
  if (!group.is_array() || group.empty()) return;
  const auto& first = group.front();
  if (!first.is_object() || first.empty()) return;
  QCardArt art;
  // The art reads from the whole group, not just from the entry tested above.
  art.readFromJSONDictionary(group);
  arts.push_back(std::move(art));
}

}  // namespace

void QPaymentInstrument::readFromJSONDictionary(const nlohmann::json& dictionary) {
  nickName = textForKey(dictionary, "nickName");
  nameOnCard = textForKey(dictionary, "nameOnCard");
  lastFourDigits = textForKey(dictionary, "lastFourDigits");
  // Month and year keep their earlier values when there is no expirationDate.
  if (auto expiration = QUtility::q_nilOrObjectForKey(dictionary, "expirationDate")) {
    expirationMonth = textForKey(*expiration, "month");
    expirationYear = textForKey(*expiration, "year");
  }
  // Without a paymentType the two reads below work on a null JSON value.
  const nlohmann::json paymentType =
      QUtility::q_nilOrObjectForKey(dictionary, "paymentType").value_or(nlohmann::json());
  cardBrand = textForKey(paymentType, "cardBrand");
  cardType = textForKey(paymentType, "cardType");
  if (auto address = objectForKey(dictionary, "billingAddress")) {
    billingAddress->readFromJSONDictionary(*address);
  }
  billingAddressId = textForKey(dictionary, "billingAddressId");
  // Set after the nested address is read, so the id given beside the address wins over one inside
  // it. billingAddress is used here even without a nested address, so it must never be null.
  billingAddress->addressID = billingAddressId;
  verificationStatus = textForKey(dictionary, "verificationStatus");
  expired = boolValueForKey(dictionary, "expired");
  if (auto groups = QUtility::q_nilOrObjectForKey(dictionary, "cardArts")) {
    if (groups->is_object() || groups->is_array()) {
      // Groups may come in an array or keyed in an object; for an object the loop visits the
      // values.
      for (const auto& group : *groups) readArtGroup(group, cardArts);
    }
  }
  avsResponseCode = textForKey(dictionary, "avsResponseCode");
  productCode = textForKey(dictionary, "productCode");
  paymentInstrumentId = textForKey(dictionary, "id");
  accepted = boolValueForKey(dictionary, "accepted");
  isPreferredCard = boolValueForKey(dictionary, "default");
  const auto combination = textForKey(dictionary, "combinationCard");
  // Only "A" and "C" count: "C" gives true and option 1, while "B" or no value gives false and
  // option 0.
  isCombinationCard = combination == "A" || combination == "C";
  comboCardOption = isCombinationCard ? 1 : 0;
  isComboCardSet = boolValueForKey(dictionary, "comboCardSet");
  if (textForKey(dictionary, "nonAcceptanceReason") == "DOMESTIC_ONLY") isDomesticOnly = true;
}

bool QPaymentInstrument::visibleCardInfoChangedFrom(const QPaymentInstrument& other) const {
  // A value missing on either side counts as a difference, even when both sides lack it.
  auto same = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && *a == *b;
  };
  return !same(nickName, other.nickName) || !same(expirationMonth, other.expirationMonth) ||
         !same(expirationYear, other.expirationYear);
}

}  // namespace quor
