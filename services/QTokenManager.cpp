#include "services/QTokenManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QTokenManager>& instanceSlot() {
  static std::shared_ptr<QTokenManager> instance;
  return instance;
}

}  // namespace

std::shared_ptr<QTokenManager> QTokenManager::sharedInstance() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("QTokenManager", [] { selfDestruct(); }); });
  std::lock_guard<std::mutex> guard(classLock());
  if (!instanceSlot()) instanceSlot() = std::make_shared<QTokenManager>();
  return instanceSlot();
}

void QTokenManager::selfDestruct() {
  std::lock_guard<std::mutex> guard(classLock());
  instanceSlot().reset();
}

}  // namespace quor
