#pragma once

#include <string>

namespace quor::platform {

// The advertising identifier and the tracking flag: settings, no data collected.
// "ADVERTISING_IDENTIFIER" (default all zeros, what the platform gives when tracking is limited)
// and "ADVERTISING_TRACKING_ENABLED" ("1"/"true"; default off).
class AdvertisingIdentifier {
 public:
  static std::string advertisingIdentifier();
  static bool isAdvertisingTrackingEnabled();
};

}  // namespace quor::platform
