#pragma once

namespace quor::platform {

enum class LocationAuthorizationStatus {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4
};

// The platform's three-kilometre accuracy, in metres.
inline constexpr double kLocationAccuracyThreeKilometers = 3000;

// Location-services state, from settings: "LOCATION_SERVICES_ENABLED" ("1"/"true"; default off)
// and "LOCATION_AUTHORIZATION" ("notDetermined" default, "restricted", "denied", "always",
// "whenInUse").
class LocationServices {
 public:
  static bool locationServicesEnabled();
  static LocationAuthorizationStatus authorizationStatus();
};

}  // namespace quor::platform
