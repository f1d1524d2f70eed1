// The card and shipping-address operations of the catalogue.
#include "platform/base/DispatchQueue.h"
#include "platform/base/Regex.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QDataAccessManager.h"
#include "services/QEndpointConstants.h"
#include "services/QIntentManager.h"

namespace quor {

using nlohmann::json;

namespace {

// Together with isEmptyText this treats absent and empty text alike, so the body builders below
// choose only between writing "" and leaving a member out.
std::string orEmpty(const std::optional<std::string>& text) { return text.value_or(""); }
bool isEmptyText(const std::optional<std::string>& text) { return !text || text->empty(); }

// Read while a body is being built and not cached, so each body names the intent current at that
// moment, or "" when the session has none.
std::string currentIntentId() { return QIntentManager::sharedInstance()->intentIdForSession().value_or(""); }

// Month and year stay text, so a leading zero as in "07" survives.
json expirationDate(const QPaymentInstrument& card) {
  return {{"month", orEmpty(card.expirationMonth)}, {"year", orEmpty(card.expirationYear)}};
}
json paymentType(const QPaymentInstrument& card) {
  return {{"cardBrand", orEmpty(card.cardBrand)}, {"cardType", orEmpty(card.cardType)}};
}

// The form for a new card: number and security code are always members, and only the nickname is
// left out when empty. The name is a parameter because its source depends on the kind of billing
// address. Flags are sent as the texts "true" and "false", not as JSON booleans.
json cardObject(const QPaymentInstrument& card, const std::string& nameOnCard) {
  json object = json::object();
  if (!isEmptyText(card.nickName)) object["nickName"] = *card.nickName;
  object["accountNumber"] = orEmpty(card.accountNumber);
  object["nameOnCard"] = nameOnCard;
  object["expirationDate"] = expirationDate(card);
  object["paymentType"] = paymentType(card);
  object["default"] = card.isPreferredCard ? "true" : "false";
  object["cvv"] = orEmpty(card.cvv);
  return object;
}

// The update never carries the card number; the security code only when typed, unless the
// caller sends it always (new billing address).
json updateCardObject(const QPaymentInstrument& card, const std::string& nameOnCard, bool cvvAlways) {
  json object = json::object();
  // Written even when empty, unlike in cardObject, so an update always states the nickname.
  object["nickName"] = orEmpty(card.nickName);
  object["nameOnCard"] = nameOnCard;
  // With an empty code, cvvAlways false gives no member at all, while true gives "cvv": "".
  if (cvvAlways || !isEmptyText(card.cvv)) object["cvv"] = orEmpty(card.cvv);
  object["expirationDate"] = expirationDate(card);
  // A card that is not preferred leaves the member out, where cardObject would write "false".
  if (card.isPreferredCard) object["default"] = "true";
  // Brand and type go along only when the processing method was changed; otherwise the update does
  // not mention them.
  if (card.comboProcessMethodChanged) {
    object["comboProcessMethodChanged"] = "true";
    object["paymentType"] = paymentType(card);
  }
  return object;
}

// A card without a billing address gives an empty name, which is still sent as nameOnCard.
std::string billingName(const QPaymentInstrument& card) {
  return card.billingAddress ? card.billingAddress->getPersonName() : std::string();
}

json newBillingAddressObject(const QAddress& address, bool withLine2) {
  json object = {{"personName", address.getPersonName()}, {"line1", orEmpty(address.line1)}};
  if (withLine2 && !isEmptyText(address.line2)) object["line2"] = *address.line2;
  object["city"] = orEmpty(address.city);
  object["stateProvinceCode"] = orEmpty(address.stateProvinceCode);
  object["postalCode"] = orEmpty(address.postalCode);
  object["countryCode"] = orEmpty(address.countryCode);
  object["phone"] = orEmpty(address.phone);
  return object;
}

}  // namespace

// The holder's name is taken from the card's own billing address and not looked up by the id, so
// the caller must pass a card and an id that belong together.
json QDataAccessManager::addCardBody(const QPaymentInstrument& card, const Text& billingAddressId) {
  return {{"intentId", currentIntentId()},
          {"paymentInstrument", cardObject(card, billingName(card))},
          {"billingAddressId", orEmpty(billingAddressId)}};
}

// With a new address its person name becomes nameOnCard, whatever billing address the card itself
// holds.
json QDataAccessManager::addCardBody(const QPaymentInstrument& card, const QAddress& billingAddress) {
  return {{"intentId", currentIntentId()},
          {"paymentInstrument", cardObject(card, billingAddress.getPersonName())},
          {"newBillingAddress", newBillingAddressObject(billingAddress, false)}};
}

// The existing address is named by id alone, and the security code is sent only if there is one.
json QDataAccessManager::updateCardBody(const QPaymentInstrument& card, const Text& billingAddressId) {
  return {{"intentId", currentIntentId()},
          {"billingAddressId", orEmpty(billingAddressId)},
          {"paymentInstrument", updateCardObject(card, billingName(card), false)}};
}

json QDataAccessManager::updateCardBody(const QPaymentInstrument& card, const QAddress& newBillingAddress) {
  return {{"intentId", currentIntentId()},
          {"paymentInstrument", updateCardObject(card, newBillingAddress.getPersonName(), true)},
          {"newBillingAddress", newBillingAddressObject(newBillingAddress, true)}};
}

// Serves both adding and updating. The address id is not part of the body; the update passes it as
// a path literal.
json QDataAccessManager::shippingAddressBody(const QAddress& address) {
  // A missing status counts as not verified, matching the default written to
  // addressVerificationStatusOverride below. An absent status thus gives validate "true", while
  // any status other than "NOT_VERIFIED" gives "false" and is passed on as it stands.
  const bool unverified = !address.verificationStatus || *address.verificationStatus == "NOT_VERIFIED";
  std::string country = orEmpty(address.countryCode);
  // An address typed without a country goes out with the country the checkout shows.
  if (country.empty()) {
    // Without a selected locale the country stays empty and is removed with the other empty
    // members.
    if (auto locale = QLocaleManager::sharedInstance()->sdkLocale()) country = orEmpty(locale->shortCountryName);
  }
  json record = {{"personName", address.nickName ? *address.nickName : address.getPersonName()},
                 {"line1", !isEmptyText(address.line1) ? *address.line1 : orEmpty(address.line1Raw)},
                 {"line2", orEmpty(address.line2)},
                 {"line3", orEmpty(address.line3)},
                 {"city", orEmpty(address.city)},
                 {"stateProvinceCode", orEmpty(address.stateProvinceCode)},
                 {"postalCode", orEmpty(address.postalCode)},
                 {"countryCode", country},
                 {"phone", orEmpty(address.phone)},
                 {"default", address.isPreferredAddress ? "true" : "false"},
                 {"addressVerificationStatusOverride", address.verificationStatus.value_or("NOT_VERIFIED")}};
  // Removes the empty texts so that only filled fields are sent. The step forward comes from erase
  // or from ++, never both, or an element would be skipped.
  for (auto it = record.begin(); it != record.end();) {
    if (it->is_string() && it->get_ref<const std::string&>().empty()) {
      it = record.erase(it);
    } else {
      ++it;
    }
  }
  // The intent id is added after the clean-up and therefore stays a member even when empty.
  return {{"address", record}, {"intentId", currentIntentId()}, {"validate", unverified ? "true" : "false"}};
}

// The type of the last argument selects the overload: an id, or std::nullopt, comes here, and a
// QAddress goes to the one below. Both use the same endpoint and differ only in the body.
void QDataAccessManager::addUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure,
                                                         const QPaymentInstrument& card,
                                                         const Text& withExistingBillingAddressId) const {
  sendRequestForEndpointKey(kAddPaymentInstrument, std::vector<std::string>{merchantKey()},
                            addCardBody(card, withExistingBillingAddressId), std::move(success), std::move(failure));
}

void QDataAccessManager::addUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure,
                                                         const QPaymentInstrument& card,
                                                         const QAddress& billingAddress) const {
  sendRequestForEndpointKey(kAddPaymentInstrument, std::vector<std::string>{merchantKey()},
                            addCardBody(card, billingAddress), std::move(success), std::move(failure));
}

// The card is identified by the path alone, in the order user, card, merchant key; the body does
// not repeat its id.
void QDataAccessManager::updateUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure,
                                                            const QPaymentInstrument& card, const std::string& userID,
                                                            const Text& withExistingBillingAddressId) const {
  sendRequestForEndpointKey(kUpdatePaymentInstrument,
                            std::vector<std::string>{userID, orEmpty(card.paymentInstrumentId), merchantKey()},
                            updateCardBody(card, withExistingBillingAddressId), std::move(success), std::move(failure));
}

void QDataAccessManager::updateUserEnteredPaymentInstrument(SuccessBlock success, FailureBlock failure,
                                                            const QPaymentInstrument& card, const std::string& userID,
                                                            const QAddress& newbillingAddress) const {
  sendRequestForEndpointKey(kUpdatePaymentInstrument,
                            std::vector<std::string>{userID, orEmpty(card.paymentInstrumentId), merchantKey()},
                            updateCardBody(card, newbillingAddress), std::move(success), std::move(failure));
}

// Uses the same three literals as the update but sends no parameters. An absent id is not refused
// here and goes out as an empty literal, so callers should have one.
void QDataAccessManager::deletePaymentInstrumentId(const Text& paymentInstrumentId, const std::string& userID,
                                                   SuccessBlock success, FailureBlock failure) const {
  sendRequestForEndpointKey(kDeletePaymentInstrument,
                            std::vector<std::string>{userID, orEmpty(paymentInstrumentId), merchantKey()}, std::nullopt,
                            std::move(success), std::move(failure));
}

// The one card request here that carries neither a path literal nor a merchant key.
void QDataAccessManager::fetchELOCardBinsWithSuccess(SuccessBlock success, FailureBlock failure) const {
  sendRequestForEndpointKey(kFetchCardMetaData, std::nullopt, std::nullopt, std::move(success), std::move(failure));
}

void QDataAccessManager::addShippingAddressWithSuccess(SuccessBlock success, FailureBlock failure,
                                                       const QAddress& shippingAddress) const {
  sendRequestForEndpointKey(kAddShippingAddress, std::vector<std::string>{merchantKey()},
                            shippingAddressBody(shippingAddress), std::move(success), std::move(failure));
}

void QDataAccessManager::updateShippingAddressWithSuccess(SuccessBlock success, FailureBlock failure,
                                                          const QAddress& shippingAddress) const {
  // The id comes from the address itself, so the caller must pass the stored record with its
  // addressID set, not just the edited fields.
  sendRequestForEndpointKey(kUpdateShippingAddress,
                            std::vector<std::string>{orEmpty(shippingAddress.addressID), merchantKey()},
                            shippingAddressBody(shippingAddress), std::move(success), std::move(failure));
}

// As with deleting a card, the id is not checked here; an absent one becomes an empty literal.
void QDataAccessManager::deleteShippingAddressWithSuccess(SuccessBlock success, FailureBlock failure,
                                                          const Text& addressID) const {
  sendRequestForEndpointKey(kDeleteShippingAddress, std::vector<std::string>{orEmpty(addressID), merchantKey()},
                            std::nullopt, std::move(success), std::move(failure));
}

// "12345-678" passes, while "12345678" fails for want of the hyphen.
bool QDataAccessManager::isWellFormedCEP(const std::string& postalCode) {
  return platform::Regex::matches(postalCode, "[0-9]{5}-[0-9]{3}");
}

void QDataAccessManager::getBrazilAddressesFromCEP(const std::string& postalCode, SuccessBlock success,
                                                   FailureBlock failure) const {
  // Only a complete CEP goes out: five digits, a hyphen, three digits.
  if (!isWellFormedCEP(postalCode)) {
    if (failure) {
      // Queued and not called directly, so the caller's block does not run before this method has
      // returned. The block is captured by copy because the parameter is gone by then. The request
      // is empty and the response null, as nothing was sent.
      platform::DispatchQueue::main().async([failure] {
        failure(platform::URLRequest(), nullptr,
                platform::Error("QErrorDomain", kInvalidCEPErrorCode,
                                {{platform::kLocalizedDescriptionKey, std::string("Invalid CEP")}}),
                {});
      });
    }
    return;
  }
  // The postal code is the only literal, hyphen included.
  sendRequestForEndpointKey(kGetBrazilAddressFromCEP, std::vector<std::string>{postalCode}, std::nullopt,
                            std::move(success), std::move(failure));
}

}  // namespace quor
