#pragma once

#include <optional>
#include <string>

namespace quor {

// The checkout's language and country as the string lookup needs them. Declared here and defined
// by the locale manager (records/QLocaleManager.cpp), which holds the locale in force.
struct QLocaleInForce {
  std::optional<std::string> languageCode;
  std::optional<std::string> shortCountryName;
};

// QLocaleManager's sdkLocale() (made on first use, as ever).
QLocaleInForce localeInForce();

}  // namespace quor
