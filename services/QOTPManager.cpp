#include "services/QOTPManager.h"

#include "platform/base/Singleton.h"

namespace quor {

namespace {

// The checkout never drops it; only tests bring it back to fresh.
platform::SingletonSlot<QOTPManager>& otpManagerSlot() {
  static platform::SingletonSlot<QOTPManager> slot("QOTPManager");
  return slot;
}

}  // namespace

std::shared_ptr<QOTPManager> QOTPManager::sharedInstance() {
  return otpManagerSlot().get([] { return std::shared_ptr<QOTPManager>(new QOTPManager()); });
}

}  // namespace quor
