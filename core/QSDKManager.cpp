#include "core/QSDKManager.h"

#include <mutex>

#include "core/QDataModel.h"
#include "core/QSecurityManager.h"
#include "platform/base/ResetRegistry.h"
#include "services/QTokenManager.h"

namespace quor {

namespace {
std::mutex classLock;
std::shared_ptr<QSDKManager> shared;
}  // namespace

std::shared_ptr<QSDKManager> QSDKManager::sharedInstance() {
  static std::once_flag hook;
  std::call_once(hook, [] {
    platform::registerResetHook("QSDKManager", [] {
      std::lock_guard lock(classLock);
      shared.reset();
    });
  });
  std::lock_guard lock(classLock);
  if (!shared) shared = std::shared_ptr<QSDKManager>(new QSDKManager());
  return shared;
}

std::optional<std::string> QSDKManager::getMerchantAPIKey() { return QDataModel::sharedInstance()->merchantapikey(); }

void QSDKManager::kickUserToSignIn() {
  ++kickCount_;
  // The previous customer's credentials must not outlive the return to sign-in.
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);
  QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
}

}  // namespace quor
