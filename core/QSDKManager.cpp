#include "core/QSDKManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {
std::mutex& classLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<QSDKManager>& instanceSlot() {
  static std::shared_ptr<QSDKManager> instance;
  return instance;
}
void registerReset() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QSDKManager", [] {
      std::lock_guard<std::mutex> l(classLock());
      instanceSlot().reset();
    });
  });
}
}  // namespace

std::shared_ptr<QSDKManager> QSDKManager::sharedInstance() {
  registerReset();
  std::lock_guard<std::mutex> lock(classLock());
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_shared<QSDKManager>();
  return slot;
}

std::shared_ptr<QSDKManager> QSDKManager::existingInstance() {
  std::lock_guard<std::mutex> lock(classLock());
  return instanceSlot();
}

}  // namespace quor
