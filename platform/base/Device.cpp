#include "platform/base/Device.h"

#include <mutex>

namespace quor::platform {

namespace {
std::mutex deviceMutex;
DeviceProfile& profile() {
  static auto* p = new DeviceProfile();
  return *p;
}
}  // namespace

DeviceProfile DeviceProfile::phone() { return DeviceProfile{}; }

DeviceProfile DeviceProfile::phone(double width, double height) {
  DeviceProfile p;
  p.screenSize = {width, height};
  return p;
}

DeviceProfile DeviceProfile::pad() {
  DeviceProfile p;
  p.idiom = InterfaceIdiom::Pad;
  p.screenSize = {768, 1024};
  p.model = "iPad";
  p.machine = "iPad6,11";
  p.name = "Demo Pad";
  return p;
}

const DeviceProfile& Device::current() {
  std::lock_guard lock(deviceMutex);
  return profile();
}

void Device::setProfile(const DeviceProfile& p) {
  std::lock_guard lock(deviceMutex);
  profile() = p;
}

void Device::resetProfile() { setProfile(DeviceProfile{}); }

bool Device::isPad() { return current().idiom == InterfaceIdiom::Pad; }

}  // namespace quor::platform
