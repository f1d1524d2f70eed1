#pragma once

#include "platform/base/Geometry.h"

namespace quor::platform {

// The device's screen, read from the current device profile.
class Screen {
 public:
  static Screen& mainScreen();
  Rect bounds() const;
  double scale() const;
  // The screen less the status bar.
  Rect applicationFrame() const;

 private:
  Screen() = default;
};

}  // namespace quor::platform
