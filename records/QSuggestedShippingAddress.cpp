/*
 * Fills one suggested address from a JSON object, through the lookup helpers it shares with its
 * base record. The text fields are reassigned on each read, while the list of changes is replaced
 * only when the object carries one.
 */
#include "records/QSuggestedShippingAddress.h"

namespace quor {

QSuggestedShippingAddress::QSuggestedShippingAddress() {
  addressID.reset();
  phone.reset();
}

void QSuggestedShippingAddress::readFromJSONDictionary(const nlohmann::json& dictionary) {
  if (auto changed = listForKey(dictionary, "changed")) {
    std::vector<std::string> names;
    for (const auto& entry : *changed) {
      // Entries that are not text are dropped, so a list without any text stores an empty list,
      // not an absent one.
      if (entry.is_string()) names.push_back(entry.get<std::string>());
    }
    changesBetweenAddresses = std::move(names);
  }
  phone = textForKey(dictionary, "phone");
  name = textForKey(dictionary, "personName");
  suggestedLine1 = textForKey(dictionary, "line1");
  suggestedLine2 = textForKey(dictionary, "line2");
  suggestedCity = textForKey(dictionary, "city");
  suggestedStateProvinceCode = textForKey(dictionary, "stateProvinceCode");
  suggestedPostalCode = textForKey(dictionary, "postalCode");
  suggestedCountryCode = textForKey(dictionary, "countryCode");
}

}  // namespace quor
