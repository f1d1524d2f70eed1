#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/QCountry.h"

namespace quor {

// A country together with a language. Every supported locale exists once, as a row object of
// the locale manager's table; everything else holds references to those rows.
class QLocale : public QCountry {
 public:
  std::int32_t languageEnum = 0;
  std::optional<std::string> languageCode;      // "en"
  std::optional<std::string> languageFullName;  // "English"
  std::int64_t countryNumber = 0;               // ISO numeric code: 840, 76

  // Three elements give a country-only record; exactly seven also fill the language fields
  // (element 6 is the numeric code as text, read as an integer).
  static std::shared_ptr<QLocale> initWithArray(const nlohmann::json& list);
  // Keys "countryEnum", "fullCountryName", "shortCountryName", "languageEnum", "languageCode",
  // "languageFullName", "countryNumber"; a missing or null key leaves the field unset.
  static std::shared_ptr<QLocale> initWithDictionary(const nlohmann::json& dictionary);
  // The shared supported row for "en-US", or null.
  static std::shared_ptr<QLocale> initWithLocaleString(const std::optional<std::string>& localeString);

  // Moves the locale to another country; language fields and countryNumber stay.
  void setQCountry(const QCountry& country);
  // "en-US".
  std::string getLocaleString() const;

  // Codes and names are copied; countryNumber is not (the copy's is 0).
  std::shared_ptr<QCountry> copy() const override;

  // The locales whose short name is in the code list, each object once.
  static std::vector<std::shared_ptr<QLocale>> arrayFilteredByCountryShortName(
      const std::optional<std::vector<std::string>>& codes, const std::vector<std::shared_ptr<QLocale>>& locales);

  // Everything copy() carries over, into an existing record.
  void copyLocaleInto(QLocale& target) const;
};

}  // namespace quor
