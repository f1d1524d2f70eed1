/*
 * Keeps the shared tracking record in a singleton slot and, on teardown, swaps in a new record
 * instead of clearing the old one, so a caller still holding the earlier pointer no longer sees
 * what others set.
 */
#include "services/analytics/QGATracking.h"

#include "platform/base/Singleton.h"

namespace quor {

namespace {
platform::SingletonSlot<QGATracking>& gaTrackingSlot() {
  static platform::SingletonSlot<QGATracking> slot("QGATracking");
  return slot;
}
}  // namespace

std::shared_ptr<QGATracking> QGATracking::sharedInstance() {
  return gaTrackingSlot().get([] { return std::make_shared<QGATracking>(); });
}

void QGATracking::selfDestruct() {
  auto old = sharedInstance();
  const auto buttonType = old->buttonType();
  const auto xoButtonType = old->xoButtonType();
  const auto flow = old->GAFlow();
  // Must run before the exchange: it clears the flags of the outgoing record, while the fresh one
  // starts with them cleared.
  resetCookieFlags();
  auto fresh = std::make_shared<QGATracking>();
  fresh->setButtonType(buttonType);
  fresh->setXoButtonType(xoButtonType);
  fresh->setGAFlow(flow);
  gaTrackingSlot().exchange(std::move(fresh));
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
