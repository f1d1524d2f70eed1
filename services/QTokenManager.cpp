#include "services/QTokenManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {
std::mutex classLock;
std::shared_ptr<QTokenManager> shared;
}  // namespace

std::shared_ptr<QTokenManager> QTokenManager::sharedInstance() {
  static std::once_flag hook;
  std::call_once(hook, [] { platform::registerResetHook("QTokenManager", [] { QTokenManager::selfDestruct(); }); });
  std::lock_guard lock(classLock);
  if (!shared) shared = std::shared_ptr<QTokenManager>(new QTokenManager());
  return shared;
}

void QTokenManager::selfDestruct() {
  std::lock_guard lock(classLock);
  shared.reset();
}

}  // namespace quor
