#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor {

// A country. Records have no equality of their own: two are the same only when they are the
// same object, which is why lists of them hold shared pointers.
class QCountry {
 public:
  virtual ~QCountry() = default;

  std::int32_t countryEnum = 0;
  std::optional<std::string> shortCountryName;  // "US"
  std::optional<std::string> fullCountryName;   // "United States"

  // [countryEnum (number), fullCountryName, shortCountryName]; fewer than three elements
  // leave the fields unset, as does an element of the wrong kind.
  static std::shared_ptr<QCountry> initWithArray(const nlohmann::json& list);

  // A new record of the receiver's own class.
  virtual std::shared_ptr<QCountry> copy() const;

  // First element whose short name equals the code exactly.
  static std::shared_ptr<QCountry> foundByCountryShortName(const std::optional<std::string>& code,
                                                           const std::vector<std::shared_ptr<QCountry>>& list);
  // The name trimmed of spaces; any name containing "Canada" looks for exactly "Canada".
  static std::shared_ptr<QCountry> foundByCountryFullName(const std::optional<std::string>& name,
                                                          const std::vector<std::shared_ptr<QCountry>>& list);

  // The same lookups over lists of locale rows or picker items.
  template <typename T>
  static std::shared_ptr<T> foundByCountryShortName(const std::optional<std::string>& code,
                                                    const std::vector<std::shared_ptr<T>>& list) {
    return std::dynamic_pointer_cast<T>(foundByCountryShortName(code, upcast(list)));
  }
  template <typename T>
  static std::shared_ptr<T> foundByCountryFullName(const std::optional<std::string>& name,
                                                   const std::vector<std::shared_ptr<T>>& list) {
    return std::dynamic_pointer_cast<T>(foundByCountryFullName(name, upcast(list)));
  }

  // The English name of a country of the country enumeration by its two-letter code (India
  // included, which has no locale row); absent for any other code.
  static std::optional<std::string> fullCountryNameForCode(const std::optional<std::string>& code);
  // Its value in the country enumeration, by the same table.
  static std::optional<std::int32_t> countryEnumForCode(const std::optional<std::string>& code);

  // The 32-bit value of a JSON number; 0 for anything else.
  static std::int32_t int32Value(const nlohmann::json& number);

  // Building blocks of the subclasses' initialisers and copies.
  void fillCountryFromArray(const nlohmann::json& list);
  void copyCountryInto(QCountry& target) const;

 private:
  template <typename T>
  static std::vector<std::shared_ptr<QCountry>> upcast(const std::vector<std::shared_ptr<T>>& list) {
    return std::vector<std::shared_ptr<QCountry>>(list.begin(), list.end());
  }
};

}  // namespace quor
