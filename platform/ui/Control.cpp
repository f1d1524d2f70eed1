/*
 * Turns the touch sequence into state changes and events. A touch down starts tracking, moves
 * update the highlight or end the tracking, and the lift sends touch-up inside or outside only if
 * tracking lasted. State setters call stateChanged() even when the value is the same, so
 * subclasses can redraw from there. Events reach handlers through sendActionsForControlEvents()
 * and then the virtual sendAction().
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/LayoutContext.h"

namespace quor::platform {

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  stateChanged();
}

void Control::setSelected(bool selected) {
  selected_ = selected;
  stateChanged();
}

void Control::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  stateChanged();
}

// Bits combine: disabled and selected give 2 | 4 = 6. Normal is the absence of all bits, so it
// cannot be tested with a mask.
ControlState Control::state() const {
  ControlState s = kControlStateNormal;
  if (!enabled_) s |= kControlStateDisabled;
  if (selected_) s |= kControlStateSelected;
  if (highlighted_) s |= kControlStateHighlighted;
  return s;
}

void Control::addTarget(const void* target, std::function<void(Control&)> handler, ControlEvents events,
                        std::string actionName) {
  // Registrations are not merged: adding the same target twice makes its handler run twice.
  if (!handler || events == 0) return;
  actions_.push_back({target, std::move(actionName), std::move(handler), events});
}

void Control::removeTarget(const void* target, ControlEvents events) {
  // Clears only the given event bits and then drops actions with none left. An action for touch
  // down and touch-up inside stays registered for the latter when touch down is removed.
  for (auto& a : actions_)
    if (!target || a.target == target) a.events &= ~events;
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const auto& a) { return a.events == 0; }),
                 actions_.end());
}

bool Control::hasActionsForControlEvents(ControlEvents events) const {
  return std::any_of(actions_.begin(), actions_.end(), [&](const auto& a) { return (a.events & events) != 0; });
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  // Holds the control, when a shared pointer owns it, until the loop ends, since a handler may
  // release the last other reference.
  auto keep = weak_from_this().lock();
  // Iterates over a copy because handlers may add or remove targets. An action removed during the
  // loop is still sent this time.
  auto actions = actions_;
  for (auto& a : actions) {
    ControlEvents hit = a.events & events;
    if (hit) sendAction(a, hit);
  }
}

void Control::sendAction(const ControlAction& action, ControlEvents event) {
  (void)event;
  if (action.handler) action.handler(*this);
}

void Control::touchesBegan(const Touch& touch) {
  (void)touch;
  if (!enabled_) return;
  tracking_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(kControlEventTouchDown);
}

bool Control::isTouchInside(const Touch& touch) const {
  // As on the platform, a finger up to 70 points outside the control still counts as inside.
  Rect b = bounds();
  // A 100x40 control at origin 0,0 accepts points from -70 to 170 across and -70 to 110 down.
  return Rect(b.x() - 70, b.y() - 70, b.width() + 140, b.height() + 140).contains(touch.locationInView(this));
}

void Control::touchesMoved(const Touch& touch) {
  if (!enabled_ || !tracking_) return;
  if (!continueTrackingWithTouch(touch)) {
    tracking_ = false;
    setHighlighted(false);
  }
}

bool Control::continueTrackingWithTouch(const Touch& touch) {
  setHighlighted(isTouchInside(touch));
  return true;
}

void Control::touchesEnded(const Touch& touch) {
  if (!enabled_) return;
  // Highlight and tracking are both cleared before the event goes out, so handlers see the control
  // at rest.
  setHighlighted(false);
  bool tracked = tracking_;
  tracking_ = false;
  if (!tracked) return;
  sendActionsForControlEvents(isTouchInside(touch) ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touch& touch) {
  (void)touch;
  tracking_ = false;
  if (!enabled_) return;
  setHighlighted(false);
  sendActionsForControlEvents(kControlEventTouchCancel);
}

// Controls are accessibility elements unless explicitly told otherwise.
bool Control::isAccessibilityElement() const { return explicitAccessibilityElement().value_or(true); }

AccessibilityTraits Control::accessibilityTraits() const {
  auto t = View::accessibilityTraits();
  if (!enabled_) t |= kAccessibilityTraitNotEnabled;
  if (selected_) t |= kAccessibilityTraitSelected;
  return t;
}

void Control::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  if (auto v = LayoutContext::boolean(node, "enabled")) setEnabled(*v);
  if (auto v = LayoutContext::boolean(node, "selected")) setSelected(*v);
  if (auto v = LayoutContext::number(node, "contentHorizontalAlignment"))
    setContentHorizontalAlignment(static_cast<ControlContentHorizontalAlignment>(static_cast<int>(*v)));
}

void Control::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  if (!enabled_) out.push_back("disabled");
  if (selected_) out.push_back("selected");
}

}  // namespace quor::platform
