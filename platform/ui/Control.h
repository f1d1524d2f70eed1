#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Export.h"
#include "platform/ui/View.h"

namespace quor::platform {

using ControlEvents = std::uint32_t;
inline constexpr ControlEvents kControlEventTouchDown = 1u << 0;
inline constexpr ControlEvents kControlEventTouchDownRepeat = 1u << 1;
inline constexpr ControlEvents kControlEventTouchUpInside = 1u << 6;
inline constexpr ControlEvents kControlEventTouchUpOutside = 1u << 7;
inline constexpr ControlEvents kControlEventTouchCancel = 1u << 8;
inline constexpr ControlEvents kControlEventValueChanged = 1u << 12;
inline constexpr ControlEvents kControlEventEditingDidBegin = 1u << 16;
inline constexpr ControlEvents kControlEventEditingChanged = 1u << 17;
inline constexpr ControlEvents kControlEventEditingDidEnd = 1u << 18;
inline constexpr ControlEvents kControlEventEditingDidEndOnExit = 1u << 19;
inline constexpr ControlEvents kControlEventAllEvents = 0xFFFFFFFFu;

using ControlState = std::uint32_t;
inline constexpr ControlState kControlStateNormal = 0;
inline constexpr ControlState kControlStateHighlighted = 1u << 0;
inline constexpr ControlState kControlStateDisabled = 1u << 1;
inline constexpr ControlState kControlStateSelected = 1u << 2;

enum class ControlContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ControlContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class Control;

// One target-action registration. `target` is the identity the platform compares (the object the
// action is sent to); `handler` does the work.
struct QUOR_EXPORT ControlAction {
  const void* target = nullptr;
  std::string name;
  std::function<void(Control&)> handler;
  ControlEvents events = 0;
};

// A view that turns touches into control events and sends them to its targets.
class QUOR_EXPORT Control : public View {
 public:
  using View::View;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  ControlState state() const;
  ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) { hAlign_ = a; }
  ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ControlContentVerticalAlignment a) { vAlign_ = a; }

  void addTarget(const void* target, std::function<void(Control&)> handler, ControlEvents events,
                 std::string actionName = "");
  // Removes the target's actions for the events (every target when null).
  void removeTarget(const void* target, ControlEvents events = kControlEventAllEvents);
  const std::vector<ControlAction>& actions() const { return actions_; }
  bool hasActionsForControlEvents(ControlEvents events) const;
  // Sends every action registered for the events, through sendAction.
  void sendActionsForControlEvents(ControlEvents events);
  // Delivers one action (subclasses may filter).
  virtual void sendAction(const ControlAction& action, ControlEvents event);

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

  bool isAccessibilityElement() const override;
  AccessibilityTraits accessibilityTraits() const override;
  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;
  void describeAttributes(std::vector<std::string>& out) const override;

 protected:
  virtual void stateChanged() {}
  // Asked for each move of the finger that began on the control: the default highlights the
  // control while the finger is inside (with the 70-point margin). NO ends the tracking, and
  // lifting the finger then sends no touch-up action.
  virtual bool continueTrackingWithTouch(const Touch& touch);
  bool isTouchInside(const Touch& touch) const;

 private:
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
  ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
  std::vector<ControlAction> actions_;
};

}  // namespace quor::platform
