/*
 * Answers screen questions from the current device profile at each call and caches nothing, so a
 * changed profile shows at the next call.
 */
#include "platform/ui/Screen.h"

#include "platform/base/Device.h"

namespace quor::platform {

Screen& Screen::mainScreen() {
  static Screen screen;
  return screen;
}

Rect Screen::bounds() const {
  const auto& d = Device::current();
  return Rect(0, 0, d.screenSize.width, d.screenSize.height);
}

double Screen::scale() const { return Device::current().scale; }

Rect Screen::applicationFrame() const { return Device::current().applicationFrame(); }

}  // namespace quor::platform
