#include "services/analytics/QGATracking.h"

#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {
std::mutex& classLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<QGATracking>& instanceSlot() {
  static std::shared_ptr<QGATracking> instance;
  return instance;
}
}  // namespace

std::shared_ptr<QGATracking> QGATracking::sharedInstance() {
  std::lock_guard<std::mutex> lock(classLock());
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QGATracking", [] {
      std::lock_guard<std::mutex> l(classLock());
      instanceSlot().reset();
    });
  });
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_shared<QGATracking>();
  return slot;
}

void QGATracking::selfDestruct() {
  auto old = sharedInstance();
  const auto buttonType = old->buttonType();
  const auto xoButtonType = old->xoButtonType();
  const auto flow = old->GAFlow();
  resetCookieFlags();
  auto fresh = std::make_shared<QGATracking>();
  fresh->setButtonType(buttonType);
  fresh->setXoButtonType(xoButtonType);
  fresh->setGAFlow(flow);
  std::lock_guard<std::mutex> lock(classLock());
  instanceSlot() = std::move(fresh);
}

void QGATracking::resetCookieFlags() {
  auto t = sharedInstance();
  t->setCookie_policy_accepted(0);
  t->setCookie_banner_displayed(false);
  t->setDrop_nonessential_cookies(false);
  t->setCheckbox_acknowledgement_for_EU(0);
  t->setCheckbox_sanction_consent(0);
}

}  // namespace quor
