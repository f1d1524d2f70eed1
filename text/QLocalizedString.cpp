/*
 * Finds the translation of an English key in JSON string tables. The public overloads fill in what
 * the caller left out and end in the form that takes a language, which gets a table name from
 * tableNameForCountryCode and the entry from stringFromTable. That reads through one process-wide
 * TableCache, which loads a file at its first lookup and keeps it until the reset hook clears the
 * tables, all under one mutex.
 */
#include "text/QLocalizedString.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/AtomicFile.h"
#include "platform/base/Device.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"
#include "text/QLocaleInForce.h"
#include "text/UnicodeText.h"

namespace quor {

namespace {
// Loaded tables by file, kept like the platform's string-table cache. A missing or unreadable
// table is remembered as empty.
class TableCache {
 public:
  static TableCache& shared() {
    // Never deleted, so the pointer captured by the reset hook stays valid until the process ends.
    // Static initialisation registers the hook just once, even when threads race to the first
    // lookup.
    static TableCache* cache = [] {
      auto* c = new TableCache();
      platform::registerResetHook("QLocalizedString", [c] {
        std::lock_guard<std::mutex> l(c->mutex_);
        c->tables_.clear();
      });
      return c;
    }();
    return *cache;
  }

  std::optional<std::string> lookup(const std::filesystem::path& file, const std::string& key) {
    // Held during the file read too, so one thread loads a table while others wait. The text is
    // returned as a copy because a reset may clear the tables once the lock is released.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tables_.find(file.native());
    // A failed load is stored as well, so a file added later is not seen until the tables are
    // cleared.
    if (it == tables_.end()) it = tables_.emplace(file.native(), load(file)).first;
    auto entry = it->second.find(key);
    if (entry == it->second.end()) return std::nullopt;
    return entry->second;
  }

 private:
  static std::map<std::string, std::string> load(const std::filesystem::path& file) {
    std::map<std::string, std::string> table;
    const auto bytes = platform::AtomicFile::read(file);
    if (!bytes) return table;
    // With exceptions off, broken JSON gives a discarded value, which the object test below turns
    // into an empty table.
    const auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (!json.is_object()) return table;
    for (const auto& [k, v] : json.items()) {
      // Entries that are not strings are skipped rather than converted: from {"a": "x", "b": 1}
      // only "a" remains.
      if (v.is_string()) table[k] = v.get<std::string>();
    }
    return table;
  }

  std::mutex mutex_;
  // By the file's path as text: comparing paths as paths splits them into parts each time, which
  // cost more than the rest of a lookup.
  std::map<std::string, std::map<std::string, std::string>> tables_;
};

// With the setting "KEYLOG" (QUOR_KEYLOG) naming a file, every lookup is appended to it, one JSON
// object a line ({"bundle", "table", "key"}): scripts/check-text-tables reads these logs, so a key
// that reaches a lookup by a road its reading of the sources misses still needs its translations.
// Test runs set it; one short write a line keeps lines whole when threads log at once.
void logLookup(const std::filesystem::path& bundle, const std::string& table, const std::string& key) {
  const auto log = platform::Settings::find("KEYLOG");
  if (!log || log->empty()) return;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(bundle, ec);
  const nlohmann::json entry = {{"bundle", (ec ? bundle : absolute).string()}, {"table", table}, {"key", key}};
  // A key may hold invalid UTF-8, on which dump throws by default; replacing the bad bytes keeps
  // logging from breaking a lookup.
  const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (FILE* f = std::fopen(log->c_str(), "a")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

bool isSupportedDeviceLanguage(const std::string& l) {
  return l == "en" || l == "fr" || l == "pt" || l == "es" || l == "pl" || l == "zh";
}
}  // namespace

std::string QLocalizedString::localizedStringForKey(const std::string& key) {
  return localizedStringForKey(key, std::nullopt);
}

std::string QLocalizedString::localizedStringForKey(const std::string& key, const Text& countryCode) {
  return localizedStringForKeyCountryCodeComments(key, countryCode, std::nullopt);
}

std::string QLocalizedString::localizedStringForKeyCountryCodeComments(const std::string& key, const Text& countryCode,
                                                                       const Text& comments) {
  // This form has no bundle parameter, so it fills in the SDK's bundle. The InBundle forms pass an
  // absent bundle on, which stringFromTable reads as the main bundle.
  return localizedStringForKeyCountryCodeInBundleComments(key, countryCode, SDKBundle::sdkBundle(), comments);
}

std::string QLocalizedString::localizedStringForKeyCountryCodeInBundle(const std::string& key, const Text& countryCode,
                                                                       const OptionalBundle& bundle) {
  return localizedStringForKeyDefaultValueCountryCodeInBundleComments(key, std::nullopt, countryCode, bundle,
                                                                      std::nullopt);
}

std::string QLocalizedString::localizedStringForKeyCountryCodeInBundleComments(const std::string& key,
                                                                               const Text& countryCode,
                                                                               const OptionalBundle& bundle,
                                                                               const Text& comments) {
  return localizedStringForKeyDefaultValueCountryCodeInBundleComments(key, std::nullopt, countryCode, bundle, comments);
}

std::string QLocalizedString::localizedStringForKeyDefaultValueCountryCodeComments(const std::string& key,
                                                                                   const Text& defaultValue,
                                                                                   const Text& countryCode,
                                                                                   const Text& comments) {
  return localizedStringForKeyDefaultValueCountryCodeInBundleComments(key, defaultValue, countryCode,
                                                                      SDKBundle::sdkBundle(), comments);
}

std::string QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleComments(const std::string& key,
                                                                                           const Text& defaultValue,
                                                                                           const Text& countryCode,
                                                                                           const OptionalBundle& bundle,
                                                                                           const Text& comments) {
  return localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(key, defaultValue, countryCode, bundle,
                                                                                comments, std::nullopt);
}

std::string QLocalizedString::tableNameForCountryCode(const Text& countryCode, const Text& language) {
  std::string country;
  std::string lang;
  if (countryCode && *countryCode == kDeviceLanguage) {
    country = *countryCode;
    // The marker sets aside both the language argument and the locale in force. The first
    // preferred language is cut to its first two bytes, so "pt-BR" gives "quor.pt"; an empty list
    // or an unsupported language gives "quor.en".
    const auto& languages = platform::Device::current().preferredLanguages;
    lang = languages.empty() ? std::string() : languages.front().substr(0, 2);
    if (!isSupportedDeviceLanguage(lang)) lang = "en";
  } else {
    const auto locale = localeInForce();
    const std::string localeCountry = UnicodeText::lowerCased(locale.shortCountryName.value_or(""));
    // A country given by the caller wins over the locale's, and "us" is the last resort. It
    // affects the name only for Chinese or when no language is known: "CA" with language "fr"
    // gives "quor.fr".
    if (countryCode && !countryCode->empty()) {
      country = *countryCode;
    } else if (!localeCountry.empty()) {
      country = localeCountry;
    } else {
      country = "us";
    }
    // A language passed as an empty string skips the locale's language and goes straight to the
    // guess by country, where "BR" gives "quor.pt" and any other country "quor.en".
    lang = language ? *language : locale.languageCode.value_or("");
    if (lang.empty()) lang = UnicodeText::lowerCased(country) == "br" ? "pt" : "en";
  }
  std::string table = "quor." + UnicodeText::lowerCased(lang);
  if (lang == "zh") {
    // Folding the case lets "HK" and "hk" both give "quor.zh_HK"; each other country, the device
    // marker included, gives "quor.zh_CN".
    const auto c = UnicodeText::lowerCased(country);
    table += c == "hk" ? "_HK" : "_CN";
  }
  return table;
}

QLocalizedString::Text QLocalizedString::stringFromTable(const std::string& key, const std::string& table,
                                                         const OptionalBundle& bundle) {
  // A table name that would make a path names no table.
  if (table.empty() || table.find('/') != std::string::npos || table.find('\0') != std::string::npos ||
      table.find("..") != std::string::npos) {
    return std::nullopt;
  }
  const auto folder = bundle ? bundle->path : SDKBundle::mainBundle().path;
  // Logged after the name test and before the lookup, so refused table names stay out of the log
  // while keys without an entry appear in it.
  logLookup(folder, table, key);
  return TableCache::shared().lookup(folder / "strings" / (table + ".json"), key);
}

std::string QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
    const std::string& key, const Text& /*defaultValue*/, const Text& countryCode, const OptionalBundle& bundle,
    const Text& /*comments*/, const Text& language) {
  // Only a missing entry falls back to the key; an entry holding an empty string is returned
  // empty.
  return stringFromTable(key, tableNameForCountryCode(countryCode, language), bundle).value_or(key);
}

}  // namespace quor
