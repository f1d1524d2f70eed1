/*
 * Reads a wallet address from JSON, copies it and compares it with another. A reading first takes
 * the suggestion list of a verification answer, then the address fields, from the "address" object
 * when there is one and otherwise from the dictionary itself. The copy passes the inherited fields
 * through one shared assignment and adds the status. The comparison normalises its receiver before
 * it looks at any field, so it can change the object it is called on.
 */
#include "records/QAddress.h"

#include "records/QSuggestedShippingAddress.h"
#include "text/QAdditions.h"
#include "text/QUtility.h"
#include "text/compare.h"

namespace quor {

namespace {

// The marker must not be empty: find would match it at the same place forever. The search resumes
// where the erased marker stood, so "1{SP}2{SP}3" becomes "123".
std::string removingAll(std::string text, const std::string& marker) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) text.erase(at, marker.size());
  return text;
}

// Turns an absent text into an empty one, so that it can be dereferenced afterwards. A text of
// spaces stays as it is.
void emptyWhenBlank(std::optional<std::string>& text) {
  if (!text || text->empty()) text = std::string();
}

}  // namespace

// The two parts are read independently. When no suggestion list is found,
// suggestedShippingAddressList is not touched and keeps what an earlier read put there.
void QAddress::readFromJSONDictionary(const nlohmann::json& dictionary) {
  if (auto suggestions = QUtility::q_nilOrObjectForKey(dictionary, "suggestions")) {
    if (auto list = listForKey(*suggestions, "address")) frameZolSuggestedAddressObject(*list);
  }
  if (auto address = QUtility::q_nilOrObjectForKey(dictionary, "address")) {
    frameUserEnteredAddressObject(*address);
  } else {
    // A plain address object has no "address" wrapper, so its fields are read from the top level.
    frameUserEnteredAddressObject(dictionary);
  }
}

void QAddress::frameZolSuggestedAddressObject(const nlohmann::json& list) {
  std::vector<std::shared_ptr<QSuggestedShippingAddress>> suggestions;
  if (list.is_array()) {
    for (const auto& element : list) {
      // Anything in the list that is not an object is dropped, so the result can be shorter than
      // the list received.
      if (!element.is_object()) continue;
      auto suggestion = std::make_shared<QSuggestedShippingAddress>();
      suggestion->readFromJSONDictionary(element);
      suggestions.push_back(std::move(suggestion));
    }
  }
  // Once this runs the list is present, though it may be empty; a value that is not an array also
  // gives an empty list.
  suggestedShippingAddressList = std::move(suggestions);
}

// The `saved` flag is read from no key here and keeps its value.
void QAddress::frameUserEnteredAddressObject(const nlohmann::json& dictionary) {
  addressID = textForKey(dictionary, "id");
  // Billing addresses listed in an intent answer carry their identifier under another key.
  if (QAdditions::isStringEmptyOrWhitespace(addressID)) addressID = textForKey(dictionary, "billingAddressId");
  nickName = textForKey(dictionary, "nickName");
  firstName = textForKey(dictionary, "firstName");
  lastName = textForKey(dictionary, "lastName");
  line1 = textForKey(dictionary, "line1");
  line2 = textForKey(dictionary, "line2");
  line3 = textForKey(dictionary, "line3");
  line1Raw = textForKey(dictionary, "line1raw");
  city = textForKey(dictionary, "city");
  stateProvinceCode = textForKey(dictionary, "stateProvinceCode");
  postalCode = textForKey(dictionary, "postalCode");
  countryCode = textForKey(dictionary, "countryCode");
  phone = textForKey(dictionary, "phone");
  verificationStatus = textForKey(dictionary, "verificationStatus");
  accepted = boolValueForKey(dictionary, "accepted");
  billingAccepted = boolValueForKey(dictionary, "billingAccepted");
  isPreferredAddress = boolValueForKey(dictionary, "default");
}

// The blank is added even when a name is absent: "Ana" without a last name gives "Ana ", and no
// names at all give " ".
std::string QAddress::getPersonName() const {
  return firstName.value_or(std::string()) + " " + lastName.value_or(std::string());
}

void QAddress::assignQBaseAddress(const QBaseAddress& address) {
  addressID = address.addressID;
  firstName = address.firstName;
  lastName = address.lastName;
  line1 = address.line1;
  line1Raw = address.line1Raw;
  line2 = address.line2;
  line3 = address.line3;
  city = address.city;
  stateProvinceCode = address.stateProvinceCode;
  postalCode = address.postalCode;
  countryCode = address.countryCode;
  phone = address.phone;
  isPreferredAddress = address.isPreferredAddress;
  saved = address.saved;
}

std::shared_ptr<QAddress> QAddress::copyWithZone() const {
  auto copy = std::make_shared<QAddress>();
  copy->assignQBaseAddress(*this);
  // The base assignment knows nothing of the status, so it is copied separately.
  copy->verificationStatus = verificationStatus;
  return copy;
}

// Identifier, nickname, status and the `saved` flag take no part in the result. The preferred flag
// does, so two records with the same postal texts still differ when only one is the default.
bool QAddress::isEqualTo(const QAddress& other) {
  using compare::isEqualToSecondString;
  emptyWhenBlank(line2);
  emptyWhenBlank(line3);
  emptyWhenBlank(city);
  emptyWhenBlank(stateProvinceCode);
  emptyWhenBlank(postalCode);
  emptyWhenBlank(phone);

  if (!isEqualToSecondString(firstName, other.firstName) || !isEqualToSecondString(lastName, other.lastName) ||
      !isEqualToSecondString(line2, other.line2) || !isEqualToSecondString(line3, other.line3)) {
    return false;
  }

  // A record typed outside Brazil has no street parts: its raw line is the separators alone,
  // which would hide any change of the first line.
  const std::string raw = removingAll(line1Raw.value_or(std::string()), "{SP}");
  if (!raw.empty() && line1Raw != line1) {
    if (!isEqualToSecondString(line1Raw, other.line1Raw)) return false;
  } else {
    if (!removingAll(other.line1Raw.value_or(std::string()), "{SP}").empty()) return false;
    if (!line1 || !other.line1 || *line1 != *other.line1) return false;
  }

  if (!isEqualToSecondString(city, other.city)) return false;
  const std::optional<std::string> otherPostal = removingAll(other.postalCode.value_or(std::string()), "-");
  // The dereference relies on postalCode having been filled above. Hyphens are ignored on both
  // sides, so "01310-100" matches "01310100".
  if (!isEqualToSecondString(removingAll(*postalCode, "-"), otherPostal)) return false;
  if (!isEqualToSecondString(countryCode, other.countryCode) || !isEqualToSecondString(phone, other.phone)) {
    return false;
  }
  return isPreferredAddress == other.isPreferredAddress;
}

}  // namespace quor
