/*
 * Implements a two-state control whose stored flag is shared by touch handling, layout loading,
 * accessibility and dumps, each extending what Control does.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/LayoutContext.h"
#include "platform/ui/Touch.h"

namespace quor::platform {

// The platform's switch size.
Switch::Switch() : Control(Rect{0, 0, 51, 31}) {}

Switch::Switch(Rect frame) : Control(frame) {}

void Switch::setOn(bool on, bool animated) {
  (void)animated;
  on_ = on;
}

void Switch::touchesEnded(const Touch& touch) {
  const bool inside = bounds().contains(touch.locationInView(this));
  // The flip comes before Control handles the lift, so handlers that run from there already read
  // the new state. A lift outside the bounds or on a disabled switch leaves the flag alone.
  if (isEnabled() && inside) on_ = !on_;
  Control::touchesEnded(touch);
  if (isEnabled() && inside) sendActionsForControlEvents(kControlEventValueChanged);
}

AccessibilityTraits Switch::accessibilityTraits() const {
  return Control::accessibilityTraits() | kAccessibilityTraitButton;
}

void Switch::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  Control::applyLayoutProperties(node, context);
  if (auto v = LayoutContext::boolean(node, "on")) setOn(*v);
  if (auto v = LayoutContext::color(node, "onTintColor")) setOnTintColor(*v);
}

void Switch::describeAttributes(std::vector<std::string>& out) const {
  Control::describeAttributes(out);
  out.push_back(on_ ? "on" : "off");
}

}  // namespace quor::platform
