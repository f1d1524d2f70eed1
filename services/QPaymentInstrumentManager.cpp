#include "services/QPaymentInstrumentManager.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

std::mutex& classLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QPaymentInstrumentManager>& instanceSlot() {
  static std::shared_ptr<QPaymentInstrumentManager> instance;
  return instance;
}

}  // namespace

std::shared_ptr<QPaymentInstrumentManager> QPaymentInstrumentManager::sharedInstance() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::registerResetHook("QPaymentInstrumentManager", [] { selfDestruct(); }); });
  std::lock_guard<std::mutex> guard(classLock());
  if (!instanceSlot()) instanceSlot() = std::make_shared<QPaymentInstrumentManager>();
  return instanceSlot();
}

void QPaymentInstrumentManager::selfDestruct() {
  std::lock_guard<std::mutex> guard(classLock());
  instanceSlot().reset();
}

void QPaymentInstrumentManager::addPaymentInstrument(std::shared_ptr<QPaymentInstrument> card) {
  if (!card) return;
  for (const auto& held : paymentInstruments_) {
    if (held->paymentInstrumentId && held->paymentInstrumentId == card->paymentInstrumentId) return;
  }
  paymentInstruments_.push_back(std::move(card));
}

}  // namespace quor
