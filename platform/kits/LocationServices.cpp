/*
 * Turns two text settings into a location switch and an authorization status, asking Settings
 * again on each call.
 */
#include "platform/kits/LocationServices.h"

#include <string>

#include "platform/base/Settings.h"

namespace quor::platform {

bool LocationServices::locationServicesEnabled() {
  auto v = Settings::get("LOCATION_SERVICES_ENABLED", "0");
  // The match is exact, so "TRUE" counts as off.
  return v == "1" || v == "true" || v == "YES" || v == "yes";
}

LocationAuthorizationStatus LocationServices::authorizationStatus() {
  auto v = Settings::get("LOCATION_AUTHORIZATION", "notDetermined");
  if (v == "restricted") return LocationAuthorizationStatus::Restricted;
  if (v == "denied") return LocationAuthorizationStatus::Denied;
  if (v == "always") return LocationAuthorizationStatus::AuthorizedAlways;
  if (v == "whenInUse") return LocationAuthorizationStatus::AuthorizedWhenInUse;
  // Unrecognised text ends here too, the same as the default.
  return LocationAuthorizationStatus::NotDetermined;
}

}  // namespace quor::platform
