#pragma once

#include <optional>
#include <string>

#include "platform/base/Export.h"

namespace quor {

// A plain postal address as a form fills it. A new one has every text empty and both flags
// false; a text read from a reply may be absent.
struct QUOR_EXPORT QBaseAddress {
  virtual ~QBaseAddress() = default;

  std::optional<std::string> addressID = std::string();
  std::optional<std::string> firstName = std::string();
  std::optional<std::string> lastName = std::string();
  std::optional<std::string> line1 = std::string();
  std::optional<std::string> line1Raw = std::string();
  std::optional<std::string> line2 = std::string();
  std::optional<std::string> line3 = std::string();
  std::optional<std::string> city = std::string();
  std::optional<std::string> stateProvinceCode = std::string();
  std::optional<std::string> postalCode = std::string();
  std::optional<std::string> countryCode = std::string();
  std::optional<std::string> phone = std::string();
  bool isPreferredAddress = false;
  bool saved = false;
};

}  // namespace quor
