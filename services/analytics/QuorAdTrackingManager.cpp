#include "services/analytics/QuorAdTrackingManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

std::shared_ptr<QuorAdTrackingManager> QuorAdTrackingManager::sharedInstance() {
  static std::mutex lock;
  static std::shared_ptr<QuorAdTrackingManager> instance;
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QuorAdTrackingManager", [] {
      std::lock_guard<std::mutex> guard(lock);
      instance.reset();
    });
  });
  std::lock_guard<std::mutex> guard(lock);
  if (!instance) instance = std::make_shared<QuorAdTrackingManager>();
  return instance;
}

}  // namespace quor
