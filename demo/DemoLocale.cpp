/*
 * Puts the demo's device and shop into a chosen language, then checks the texts on screen against
 * the SDK bundle's string tables. The settings become a DemoLocale, whose filled parts go into the
 * device profile and the merchant's info. The check asks the library which table applies and looks
 * up each quoted text among the keys of that table and of the English one.
 */
#include "demo/DemoLocale.h"

#include <fstream>
#include <map>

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
  // With exceptions off, a missing or malformed file parses to a discarded value, which is no
  // object, so the table comes back empty and matches nothing.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) return table;
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) table[key] = value.get<std::string>();
  }
  return table;
}

}  // namespace

DemoLocale demoLocaleFromSettings() {
  return {platform::Settings::get("DEMO_DEVICE_LANGUAGE"), platform::Settings::get("DEMO_DEVICE_REGION"),
          platform::Settings::get("DEMO_MERCHANT_LOCALE")};
}

void applyDemoLocale(DemoRun& run, const DemoLocale& locale) {
  if (!locale.deviceLanguage.empty() || !locale.deviceRegion.empty()) {
    // Starts from the current profile, so a part without a setting keeps its value.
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
  for (const auto& text : platform::ScreenDump::quotedTexts(platform::ScreenDump::describe())) {
    if (english.count(text)) {
      // expect stands left of && so that it still prints and fails the run after an earlier
      // finding.
      clean = run.expect(false, "no lookup key on screen, but it shows \"" + text + "\"") && clean;
      continue;
    }
    const auto entry = translated.find(text);
    // A key "Pay" with the value "Payer" is reported when "Pay" is on screen; an entry whose value
    // equals its key passes.
    if (entry != translated.end() && entry->second != text) {
      clean = run.expect(false, "the " + table + " text of \"" + text + "\" on screen, not the English") && clean;
    }
  }
  return clean;
}

}  // namespace quor::demo
