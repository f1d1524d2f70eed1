#include "platform/ui/PresentedAlert.h"

#include <algorithm>

#include "platform/base/ResetRegistry.h"

namespace quor::platform {

AlertStack& AlertStack::shared() {
  static AlertStack* s = [] {
    auto* made = new AlertStack;
    registerResetHook("Alert stack", [made] { made->reset(); });
    return made;
  }();
  return *s;
}

void AlertStack::push(const std::shared_ptr<PresentedAlert>& alert) {
  if (alert && !contains(alert.get())) alerts_.push_back(alert);
}

void AlertStack::remove(const PresentedAlert* alert) {
  alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(), [&](const auto& a) { return a.get() == alert; }),
                alerts_.end());
}

bool AlertStack::contains(const PresentedAlert* alert) const {
  return std::any_of(alerts_.begin(), alerts_.end(), [&](const auto& a) { return a.get() == alert; });
}

}  // namespace quor::platform
