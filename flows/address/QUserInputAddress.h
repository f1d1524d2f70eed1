#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/QAddress.h"

namespace quor {

// Joins the parts of a house address (number, street name, complement) in `line1Raw`.
inline constexpr const char* kHouseAddressSeparator = "{SP}";

// The address record the address form reads from and is collected into. Brazil and Poland keep
// the first line in three parts; `line1Raw` always joins them as number, "{SP}", street name,
// "{SP}", complement, and is rebuilt on every change of a part.
class QUserInputAddress : public QAddress {
 public:
  // The parts empty; `line1Raw` the two separators.
  QUserInputAddress();

  const std::string& brazilStreetNumber() const { return brazilStreetNumber_; }
  const std::string& brazilStreetName() const { return brazilStreetName_; }
  const std::string& brazilStreetComplementary() const { return brazilStreetComplementary_; }
  // Each stores a changed value and rebuilds `line1Raw`; an equal value changes nothing.
  void setBrazilStreetNumber(const std::string& number);
  void setBrazilStreetName(const std::string& name);
  void setBrazilStreetComplementary(const std::string& complement);
  void constructLine1Raw();

  // Every base field of the other record, then its parts; `line1Raw` rebuilt.
  void assignFromUserInputAddress(const QUserInputAddress& other);
  // A stored or typed address into the form's record: the base fields, then the parts split
  // back out of `line1Raw` or of a joined `line1`.
  void assignfromAddress(const QAddress& address);
  // One entry of the postal-code (CEP) answer's "addresses" list: each non-empty text replaces
  // the street name, city, postal code, state, line 2 (neighbourhood) and complement; the house
  // number is never filled. Anything that is not an object changes nothing.
  void updateFromBrazilAutoCompletionResponse(const nlohmann::json& dictionary);

  // The record's value at a form field's key path ("line1", "brazilStreetName", ...); none for an
  // unknown path or an absent value.
  std::optional<std::string> valueForKeyPath(const std::string& keyPath) const;
  // Stores a value at a key path (the part setters for the three parts); false for an unknown path.
  bool setValueForKeyPath(const std::string& keyPath, const std::string& value);

 private:
  std::string brazilStreetNumber_;
  std::string brazilStreetName_;
  std::string brazilStreetComplementary_;
};

}  // namespace quor
