#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/QBaseAddress.h"
#include "records/QJSONSerializable.h"

namespace quor {

struct QSuggestedShippingAddress;

inline constexpr const char* QAddressVerified = "VERIFIED";
inline constexpr const char* QAddressOverrideSuggestion = "CONSUMER_OVERRIDE";

// An address as the wallet service knows it: a stored shipping address or a card's billing
// address, with the suggestions of the last verification.
struct QAddress : QBaseAddress, QJSONSerializable {
  std::optional<std::string> nickName;
  std::optional<std::string> verificationStatus;
  bool accepted = false;
  bool billingAccepted = false;
  // In the service's order; absent when the answer had none.
  std::optional<std::vector<std::shared_ptr<QSuggestedShippingAddress>>> suggestedShippingAddressList;

  // An add or update answer ({"suggestions": {"address": [...]}, "address": {...}}), or a plain
  // address object.
  void readFromJSONDictionary(const nlohmann::json& dictionary) override;
  // A new suggestion list, one entry per object of the list, in order.
  void frameZolSuggestedAddressObject(const nlohmann::json& list);
  // The fields from an address object; a missing key clears its field.
  void frameUserEnteredAddressObject(const nlohmann::json& dictionary);

  // First and last name joined by one blank.
  std::string getPersonName() const;
  // Copies the plain address fields; nickname, status, acceptance and suggestions stay.
  void assignQBaseAddress(const QBaseAddress& address);
  void assignQaddresss(const QBaseAddress& address) { assignQBaseAddress(address); }
  // A plain QAddress (also for a subclass) with the postal fields, flags and status; no
  // nickname, acceptance flags or suggestions.
  std::shared_ptr<QAddress> copyWithZone() const;
  // Whether both are the same postal address for the customer. Blank optional texts of the
  // receiver are made empty on the way.
  bool isEqualTo(const QAddress& other);
};

}  // namespace quor
