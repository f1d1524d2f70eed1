#include "services/QIntentManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QIntentManager>& instanceSlot() {
  static std::shared_ptr<QIntentManager> instance;
  return instance;
}

}  // namespace

std::shared_ptr<QIntentManager> QIntentManager::sharedInstance() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("QIntentManager", [] { selfDestruct(); }); });
  std::lock_guard<std::mutex> guard(classLock());
  if (!instanceSlot()) instanceSlot() = std::make_shared<QIntentManager>();
  return instanceSlot();
}

void QIntentManager::selfDestruct() {
  std::lock_guard<std::mutex> guard(classLock());
  instanceSlot().reset();
}

}  // namespace quor

namespace quor {

void QIntentManager::cancelIntentWithCompletion(CancelCompletion completion, const std::string& intentId) {
  if (canceller_) {
    canceller_(std::move(completion), intentId);
    return;
  }
  if (completion) completion();
}

}  // namespace quor
