/*
 * Fills a flat billing record from one JSON object, with a single personName instead of separate
 * first and last names. Each field is assigned on every read, so nothing from an earlier read
 * survives.
 */
#include "records/QBillingAddress.h"

namespace quor {

void QBillingAddress::readFromJSONDictionary(const nlohmann::json& dictionary) {
  nickName = textForKey(dictionary, "nickName");
  personName = textForKey(dictionary, "personName");
  line1 = textForKey(dictionary, "line1");
  line2 = textForKey(dictionary, "line2");
  city = textForKey(dictionary, "city");
  stateProvinceCode = textForKey(dictionary, "stateProvinceCode");
  postalCode = textForKey(dictionary, "postalCode");
  countryCode = textForKey(dictionary, "countryCode");
  phone = textForKey(dictionary, "phone");
  verificationStatus = textForKey(dictionary, "verificationStatus");
  accepted = boolValueForKey(dictionary, "accepted");
}

}  // namespace quor
