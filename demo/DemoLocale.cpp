#include "demo/DemoLocale.h"

#include <fstream>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "demo/DemoRun.h"
#include "platform/base/Device.h"
#include "platform/base/Settings.h"
#include "platform/ui/ScreenDump.h"
#include "records/QuorMerchantInfo.h"
#include "text/QLocalizedString.h"
#include "text/SDKBundle.h"

namespace quor::demo {

namespace {

std::map<std::string, std::string> stringTable(const std::string& name) {
  std::map<std::string, std::string> table;
  const auto bundle = SDKBundle::sdkBundle();
  if (!bundle) return table;
  std::ifstream in(bundle->path / "strings" / (name + ".json"));
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) return table;
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) table[key] = value.get<std::string>();
  }
  return table;
}

// The texts the dump shows in quotes (labels, titles, placeholders, hints, alert texts).
std::vector<std::string> quotedTexts(const std::string& dump) {
  static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), quoted); it != std::sregex_iterator(); ++it) {
    std::string text = (*it)[1].str();
    for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;) text.replace(at, 2, "\n");
    for (std::size_t at = 0; (at = text.find("\\\"", at)) != std::string::npos; ++at) text.replace(at, 2, "\"");
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace

DemoLocale demoLocaleFromSettings() {
  return {platform::Settings::get("DEMO_DEVICE_LANGUAGE"), platform::Settings::get("DEMO_DEVICE_REGION"),
          platform::Settings::get("DEMO_MERCHANT_LOCALE")};
}

void applyDemoLocale(DemoRun& run, const DemoLocale& locale) {
  if (!locale.deviceLanguage.empty() || !locale.deviceRegion.empty()) {
    auto profile = platform::Device::current();
    if (!locale.deviceLanguage.empty()) profile.preferredLanguages = {locale.deviceLanguage};
    if (!locale.deviceRegion.empty()) profile.regionCode = locale.deviceRegion;
    platform::Device::setProfile(profile);
  }
  if (!locale.merchantLocale.empty())
    run.merchant().paymentInfo()->merchantInfo()->preferredLocale = locale.merchantLocale;
}

bool printAndCheckTexts(DemoRun& run, const std::string& heading) {
  run.print(heading);
  const std::string table = QLocalizedString::tableNameForCountryCode(std::nullopt, std::nullopt);
  const auto english = stringTable("quor.en");
  const auto translated = table == "quor.en" ? std::map<std::string, std::string>() : stringTable(table);
  bool clean = true;
  for (const auto& text : quotedTexts(platform::ScreenDump::describe())) {
    if (english.count(text)) {
      clean = run.expect(false, "no lookup key on screen, but it shows \"" + text + "\"") && clean;
      continue;
    }
    const auto entry = translated.find(text);
    if (entry != translated.end() && entry->second != text) {
      clean = run.expect(false, "the " + table + " text of \"" + text + "\" on screen, not the English") && clean;
    }
  }
  return clean;
}

}  // namespace quor::demo
