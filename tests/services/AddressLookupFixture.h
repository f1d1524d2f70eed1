/*
 * Directs the address lookup at the local sandbox by way of platform settings and removes those
 * settings again. The settings are reached through static calls and so outlive a single test
 * unless they are cleared. The fixture ties both steps to its set-up and tear-down, and the free
 * functions and paths can be used without it.
 */
#pragma once

#include <string>

#include "platform/base/Settings.h"
#include "services/GoogleAddressHelper.h"
#include "tests/support/SandboxFixture.h"

namespace quor::testing {

inline constexpr const char* kTestMapsKeyOther = "TESTKEY_other_000000000000000000000000x";

// The map service is the local sandbox; the keys are test values of the settings' length.
inline void pointMapServiceAt(const sandbox::Sandbox& sandbox) {
  platform::Settings::set(kSettingMapsBaseURL, sandbox.baseURL());
  platform::Settings::set(kSettingMapsKeyProduction, "TESTKEY_production_000000000000000000000");
  platform::Settings::set(kSettingMapsKeySandbox, "TESTKEY_sandbox_000000000000000000000000");
  platform::Settings::set(kSettingMapsKeyOther, kTestMapsKeyOther);
}

inline void clearMapServiceSettings() {
  for (const char* name :
       {kSettingMapsBaseURL, kSettingMapsKeyProduction, kSettingMapsKeySandbox, kSettingMapsKeyOther})
    platform::Settings::clear(name);
}

inline constexpr const char* kAutocompletePath = "/maps/api/place/autocomplete/json";
inline constexpr const char* kDetailsPath = "/maps/api/place/details/json";
inline constexpr const char* kGeocodePath = "/maps/api/geocode/json";

class AddressLookupFixture : public SandboxFixture {
 protected:
  static constexpr const char* kOtherKey = kTestMapsKeyOther;
  static constexpr const char* kAutocomplete = kAutocompletePath;
  static constexpr const char* kDetails = kDetailsPath;
  static constexpr const char* kGeocode = kGeocodePath;

  // The base comes first because the sandbox must exist before its address can be read.
  void SetUp() override {
    SandboxFixture::SetUp();
    pointMapServiceAt(*sandbox);
  }
  // Reverse order of SetUp: the settings go while the base fixture is still up.
  void TearDown() override {
    clearMapServiceSettings();
    SandboxFixture::TearDown();
  }
  std::size_t requestsTo(const std::string& path) const { return sandbox->requestsTo(path).size(); }
};

}  // namespace quor::testing
