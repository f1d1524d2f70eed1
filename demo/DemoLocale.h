#pragma once

#include <string>

namespace quor::demo {

class DemoRun;

// Where the demo's device and shop are: the device's first language and its region, and the
// shop's preferred locale for the checkout. Settings "DEMO_DEVICE_LANGUAGE" ("fr-FR"),
// "DEMO_DEVICE_REGION" ("FR") and "DEMO_MERCHANT_LOCALE" ("fr_FR"), each empty by default (the
// device then speaks United States English and the shop names no locale).
struct DemoLocale {
  std::string deviceLanguage;
  std::string deviceRegion;
  std::string merchantLocale;
};
DemoLocale demoLocaleFromSettings();
// Sets the device's language and region and the shop's preferred locale; empty parts are left
// as they are. Takes effect at the next checkout the shop opens.
void applyDemoLocale(DemoRun& run, const DemoLocale& locale);

// Prints the screen under `heading` and checks that it shows no lookup key (a key of the English
// table, such as "Zip Code placeholder label") and, in another language, no English text that
// the checkout's table translates. Each one found is printed and fails the flow.
bool printAndCheckTexts(DemoRun& run, const std::string& heading);

}  // namespace quor::demo
