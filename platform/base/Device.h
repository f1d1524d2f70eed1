#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Export.h"
#include "platform/base/Geometry.h"

namespace quor::platform {

enum class InterfaceIdiom { Phone = 0, Pad = 1 };
enum class InterfaceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4
};

// The device the host app runs on, as the service sees it (system version, model and vendor
// identifier go out with device records and request headers). The app describes its device with
// Device::setProfile; tests and the demo pick a profile.
struct QUOR_EXPORT DeviceProfile {
  std::string systemName = "iOS";
  std::string systemVersion = "15.0";
  InterfaceIdiom idiom = InterfaceIdiom::Phone;
  Size screenSize{375, 667};
  double scale = 2;
  InterfaceOrientation statusBarOrientation = InterfaceOrientation::Portrait;
  double statusBarHeight = 20;
  // None: the app home's own (Device::vendorIdentifier); an empty one: the device offers none.
  std::optional<std::string> vendorIdentifier;
  std::string model = "iPhone";
  std::string machine = "iPhone9,3";
  std::string name = "Demo Phone";
  // The user's language list, most preferred first ("en-US", "zh-Hant-HK"), and the region's
  // two-letter country code.
  std::vector<std::string> preferredLanguages{"en-US"};
  std::string regionCode = "US";

  // The screen less the status bar.
  Rect applicationFrame() const { return {0, statusBarHeight, screenSize.width, screenSize.height - statusBarHeight}; }

  static DeviceProfile phone();  // 375 x 667
  static DeviceProfile phone(double width, double height);
  static DeviceProfile pad();  // 768 x 1024 screen, 768 x 1004 application frame
};

class QUOR_EXPORT Device {
 public:
  static const DeviceProfile& current();
  static void setProfile(const DeviceProfile& profile);
  static void resetProfile();
  static bool isPad();
  // The profile's vendor identifier; without one, the app home's: a random UUID made the first
  // time it is asked for and kept in the app home ("VendorIdentifier"), so each app (each home)
  // has its own and keeps it across runs. Empty when the profile says the device offers none.
  static std::string vendorIdentifier();
};

}  // namespace quor::platform
