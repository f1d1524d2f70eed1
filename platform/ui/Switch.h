/*
 * Declares a control that holds one on/off flag and an optional tint, and reports the flag through
 * its accessibility value and its dump attributes.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace quor::platform {

// An on/off switch. A tap flips it and sends value-changed; setting it from code sends nothing.
class Switch : public Control {
 public:
  Switch();
  explicit Switch(Rect frame);

  bool isOn() const { return on_; }
  // The change is immediate whatever `animated` says; the argument is accepted and ignored.
  void setOn(bool on, bool animated = false);
  const std::optional<Color>& onTintColor() const { return onTintColor_; }
  void setOnTintColor(std::optional<Color> color) { onTintColor_ = std::move(color); }

  void touchesEnded(const Touch& touch) override;
  std::string accessibilityValue() const override { return on_ ? "1" : "0"; }
  AccessibilityTraits accessibilityTraits() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 private:
  bool on_ = false;
  // Empty until a tint is set from code or from a layout's "onTintColor".
  std::optional<Color> onTintColor_;
};

}  // namespace quor::platform
