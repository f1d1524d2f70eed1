#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/QAddress.h"

namespace quor {

// One alternative that the service's address verification proposes. Its identifier and phone
// start absent; `verificationStatus` is set by the suggestion screen, not read.
struct QSuggestedShippingAddress : QAddress {
  QSuggestedShippingAddress();

  std::optional<std::string> name;
  std::optional<std::string> suggestedLine1;
  std::optional<std::string> suggestedLine2;
  std::optional<std::string> suggestedCity;
  std::optional<std::string> suggestedStateProvinceCode;
  std::optional<std::string> suggestedPostalCode;
  std::optional<std::string> suggestedCountryCode;
  // The names of the fields the suggestion changes.
  std::optional<std::vector<std::string>> changesBetweenAddresses;

  void readFromJSONDictionary(const nlohmann::json& dictionary) override;
};

}  // namespace quor
