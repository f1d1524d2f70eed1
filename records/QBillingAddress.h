#pragma once

#include <optional>
#include <string>

#include "records/QJSONSerializable.h"

namespace quor {

// A billing address with its own reader. A card's billing address is a QAddress; nothing
// creates this record.
struct QBillingAddress : QJSONSerializable {
  std::optional<std::string> nickName;
  std::optional<std::string> personName;
  std::optional<std::string> line1;
  std::optional<std::string> line2;
  std::optional<std::string> city;
  std::optional<std::string> stateProvinceCode;
  std::optional<std::string> postalCode;
  std::optional<std::string> countryCode;
  std::optional<std::string> phone;
  std::optional<std::string> verificationStatus;
  bool accepted = false;

  void readFromJSONDictionary(const nlohmann::json& dictionary) override;
};

}  // namespace quor
