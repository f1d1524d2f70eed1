/*
 * Holds the shared merchant configuration, made on demand and dropped by a reset hook, and decides
 * from its values whether a welcome page can be shown.
 */
#include "core/QMerchantConfig.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

std::shared_ptr<QMerchantConfig> QMerchantConfig::sharedInstance() {
  static std::mutex lock;
  static std::shared_ptr<QMerchantConfig> instance;
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QMerchantConfig", [] {
      std::lock_guard<std::mutex> guard(lock);
      instance.reset();
    });
  });
  std::lock_guard<std::mutex> guard(lock);
  if (!instance) instance = std::make_shared<QMerchantConfig>();
  return instance;
}

bool QMerchantConfig::readyToShowWelcomePage() const {
  if (status_ == 0 || !allowCustomBranding_) return false;
  auto present = [](const Text& t) { return t && !t->empty(); };
  // One non-empty text of the three is enough, even the description alone; an empty string counts
  // as missing. The logo path is required besides.
  if (!present(naiveUserWelcomeMessage_) && !present(returningUserWelcomeMessage_) &&
      !present(naiveUserWelcomeMessageDescription_)) {
    return false;
  }
  return present(logoImageFullPath_);
}

}  // namespace quor
