#include "platform/base/Device.h"

#include <cctype>
#include <map>
#include <mutex>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/Uuid.h"

namespace quor::platform {

namespace {
std::mutex deviceMutex;
DeviceProfile& profile() {
  static auto* p = new DeviceProfile();
  return *p;
}

constexpr const char* kVendorIdentifierFile = "VendorIdentifier";

// A kept identifier is a printed UUID; anything else (a torn or edited file) is replaced.
bool isUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The identifier of the app home at `home`: read from it, else made and kept there. One per home
// for the process's life, even when the home cannot be written.
std::string homeVendorIdentifier(const std::filesystem::path& home) {
  static std::mutex lock;
  static auto* known = new std::map<std::filesystem::path, std::string>();
  static std::once_flag registered;
  std::call_once(registered, [] {
    registerResetHook("Device::vendorIdentifier", [] {
      std::lock_guard guard(lock);
      known->clear();
    });
  });
  std::lock_guard guard(lock);
  auto& id = (*known)[home];
  if (!id.empty()) return id;
  const auto file = home / kVendorIdentifierFile;
  if (auto kept = AtomicFile::read(file); kept && isUuid(*kept)) return id = *kept;
  id = Uuid::uuidString();
  // Asked for on the main thread as a checkout opens: the disk is left to the background writer.
  AtomicFile::writeSoon(file, id);
  return id;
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

std::string Device::vendorIdentifier() {
  {
    std::lock_guard lock(deviceMutex);
    if (profile().vendorIdentifier) return *profile().vendorIdentifier;
  }
  return homeVendorIdentifier(AppFolders::appHome());
}

}  // namespace quor::platform
