#include "services/QSignInManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QSignInManager>& instanceSlot() {
  static std::shared_ptr<QSignInManager> instance;
  return instance;
}

}  // namespace

std::shared_ptr<QSignInManager> QSignInManager::sharedInstance() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("QSignInManager", [] { selfDestruct(); }); });
  std::lock_guard<std::mutex> guard(classLock());
  if (!instanceSlot()) instanceSlot() = std::make_shared<QSignInManager>();
  return instanceSlot();
}

void QSignInManager::selfDestruct() {
  std::lock_guard<std::mutex> guard(classLock());
  instanceSlot().reset();
}

}  // namespace quor
