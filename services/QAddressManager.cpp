#include "services/QAddressManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QAddressManager>& instanceSlot() {
  static std::shared_ptr<QAddressManager> instance;
  return instance;
}

}  // namespace

std::shared_ptr<QAddressManager> QAddressManager::sharedInstance() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("QAddressManager", [] { selfDestruct(); }); });
  std::lock_guard<std::mutex> guard(classLock());
  if (!instanceSlot()) instanceSlot() = std::make_shared<QAddressManager>();
  return instanceSlot();
}

void QAddressManager::selfDestruct() {
  std::lock_guard<std::mutex> guard(classLock());
  instanceSlot().reset();
}

void QAddressManager::addShippingAddress(std::shared_ptr<QAddress> address) {
  if (!address) return;
  for (const auto& held : shippingAddresses_) {
    if (held->addressID && held->addressID == address->addressID) return;
  }
  shippingAddresses_.push_back(std::move(address));
}

}  // namespace quor
