/*
 * Both answers are looked up in Settings on each call, with no copy kept here.
 */
#include "platform/kits/AdvertisingIdentifier.h"

#include "platform/base/Settings.h"

namespace quor::platform {

std::string AdvertisingIdentifier::advertisingIdentifier() {
  return Settings::get("ADVERTISING_IDENTIFIER", "00000000-0000-0000-0000-000000000000");
}

bool AdvertisingIdentifier::isAdvertisingTrackingEnabled() {
  auto v = Settings::get("ADVERTISING_TRACKING_ENABLED", "0");
  // The match is exact and case-sensitive, so "True" or "on" counts as off.
  return v == "1" || v == "true" || v == "YES" || v == "yes";
}

}  // namespace quor::platform
