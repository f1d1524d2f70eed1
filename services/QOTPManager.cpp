#include "services/QOTPManager.h"

#include "platform/base/Singleton.h"

namespace quor {

namespace {

// The checkout never drops it; only tests bring it back to fresh.
platform::SingletonSlot<QOTPManager>& slot() {
  static platform::SingletonSlot<QOTPManager> slot("QOTPManager");
  return slot;
}

}  // namespace

std::shared_ptr<QOTPManager> QOTPManager::sharedInstance() {
  return slot().get([] { return std::shared_ptr<QOTPManager>(new QOTPManager()); });
}

}  // namespace quor
