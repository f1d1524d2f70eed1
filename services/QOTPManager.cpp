#include "services/QOTPManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {
std::mutex classLock;
std::shared_ptr<QOTPManager> shared;
}  // namespace

std::shared_ptr<QOTPManager> QOTPManager::sharedInstance() {
  static std::once_flag hook;
  // The checkout never drops it; only tests bring it back to fresh.
  std::call_once(hook, [] {
    platform::registerResetHook("QOTPManager", [] {
      std::lock_guard lock(classLock);
      shared.reset();
    });
  });
  std::lock_guard lock(classLock);
  if (!shared) shared = std::shared_ptr<QOTPManager>(new QOTPManager());
  return shared;
}

}  // namespace quor
