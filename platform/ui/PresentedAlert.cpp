/*
 * Keeps the shown alerts in order and tells the keyboard only when the list goes from empty to
 * occupied or back, so stacked alerts cause one notice each way.
 */
#include "platform/ui/PresentedAlert.h"

#include <algorithm>

#include "platform/base/ResetRegistry.h"
#include "platform/ui/Keyboard.h"

namespace quor::platform {

AlertStack& AlertStack::shared() {
  // Made once, with its reset hook, and not deleted, so the pointer captured by the hook stays
  // valid.
  static AlertStack* s = [] {
    auto* made = new AlertStack;
    registerResetHook("Alert stack", [made] { made->reset(); });
    return made;
  }();
  return *s;
}

void AlertStack::push(const std::shared_ptr<PresentedAlert>& alert) {
  if (!alert || contains(alert.get())) return;
  alerts_.push_back(alert);
  if (alerts_.size() == 1) Keyboard::shared().alertsShown();
}

void AlertStack::remove(const PresentedAlert* alert) {
  const auto before = alerts_.size();
  alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(), [&](const auto& a) { return a.get() == alert; }),
                alerts_.end());
  // Removing from a list that was already empty sends no notice.
  if (before > 0 && alerts_.empty()) Keyboard::shared().alertsGone();
}

bool AlertStack::contains(const PresentedAlert* alert) const {
  return std::any_of(alerts_.begin(), alerts_.end(), [&](const auto& a) { return a.get() == alert; });
}

}  // namespace quor::platform
