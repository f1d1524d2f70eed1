#include "services/QSignInManager.h"

#include <mutex>

#include "core/QDataStorageManager.h"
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

namespace quor {

namespace {

std::optional<std::string> storedText(const std::string& key) {
  auto value = QDataStorageManager::retrieveObjectForKey(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

bool QSignInManager::hasUserRememberedEmailAddress() const { return showEmailAddressForReturnedUser().has_value(); }

std::optional<std::string> QSignInManager::showEmailAddressForReturnedUser() const {
  auto stored = storedText(kQSDKUserLoginDetails);
  return stored && !stored->empty() ? stored : std::nullopt;
}

bool QSignInManager::hasUserEverDoneCheckoutWithZol() const {
  return storedText(kQSDKSuccessZolCheckoutdetails) == std::optional<std::string>("YES");
}

}  // namespace quor
