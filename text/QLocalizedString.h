#pragma once

#include <optional>
#include <string>

#include "text/SDKBundle.h"

namespace quor {

// Looks texts up by their English wording in the string table of a language: "quor.<language>"
// ("quor.zh_CN" or "quor.zh_HK" for Chinese). A missing table or entry gives the key back.
// Default values and comments are accepted and not used.
class QLocalizedString {
 public:
  using Text = std::optional<std::string>;
  using OptionalBundle = std::optional<SDKBundle::Bundle>;

  // The country marker that makes a lookup follow the device's language.
  static constexpr const char* kDeviceLanguage = "DeviceLanguage";

  static std::string localizedStringForKey(const std::string& key);
  static std::string localizedStringForKey(const std::string& key, const Text& countryCode);
  static std::string localizedStringForKeyCountryCodeComments(const std::string& key, const Text& countryCode,
                                                              const Text& comments);
  static std::string localizedStringForKeyCountryCodeInBundle(const std::string& key, const Text& countryCode,
                                                              const OptionalBundle& bundle);
  static std::string localizedStringForKeyCountryCodeInBundleComments(const std::string& key, const Text& countryCode,
                                                                      const OptionalBundle& bundle,
                                                                      const Text& comments);
  static std::string localizedStringForKeyDefaultValueCountryCodeComments(const std::string& key,
                                                                          const Text& defaultValue,
                                                                          const Text& countryCode,
                                                                          const Text& comments);
  static std::string localizedStringForKeyDefaultValueCountryCodeInBundleComments(const std::string& key,
                                                                                  const Text& defaultValue,
                                                                                  const Text& countryCode,
                                                                                  const OptionalBundle& bundle,
                                                                                  const Text& comments);
  // The full lookup; every other form ends here.
  static std::string localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
      const std::string& key, const Text& defaultValue, const Text& countryCode, const OptionalBundle& bundle,
      const Text& comments, const Text& language);

  // The key's entry in the named table of the bundle ("quor.address.US"), or none when the table
  // or the entry is missing. A table name that would leave the strings folder names no table.
  static Text stringFromTable(const std::string& key, const std::string& table, const OptionalBundle& bundle);

  // The table a lookup with these arguments reads ("quor.fr", "quor.zh_HK").
  static std::string tableNameForCountryCode(const Text& countryCode, const Text& language);
};

// The text of an English key in the checkout's language, for a country when one is given: the lookup
// every screen uses.
inline std::string localized(const std::string& key, const QLocalizedString::Text& countryCode = std::nullopt) {
  return QLocalizedString::localizedStringForKey(key, countryCode);
}

}  // namespace quor
