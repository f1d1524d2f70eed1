/*
 * Models an alert or sheet as a view controller with a list of actions, optional text fields and a
 * popover anchor. The controller owns actions and fields, while the anchor refers to its target
 * weakly. Through the PresentedAlert overrides, code that knows only that interface can read the
 * texts and press a button by index.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ViewController.h"

namespace quor::platform {

class BarButtonItem;
class TextField;
class View;

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

// One choice in an alert. It is shared so that a pending dismissal can keep it alive apart from
// the controller.
class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;
  // The handler may be left out; run() then does nothing.
  static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style, Handler handler = {});

  AlertAction(std::string title, AlertActionStyle style, Handler handler)
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Does not look at enabled_; pressButtonAtIndex() checks it before dismissing.
  void run() {
    if (handler_) handler_(*this);
  }

 private:
  std::string title_;
  AlertActionStyle style_;
  // The controller owns the action and the action owns this, so a handler that captures its
  // controller by shared pointer keeps both alive.
  Handler handler_;
  bool enabled_ = true;
};

// Where a sheet points on a pad.
struct PopoverAnchor {
  std::weak_ptr<View> sourceView;
  Rect sourceRect;
  std::weak_ptr<BarButtonItem> barButtonItem;
  unsigned permittedArrowDirections = 0xF;
  // Either target is enough, but sourceRect alone is not. The answer turns false by itself once
  // the target is destroyed.
  bool isSet() const { return !sourceView.expired() || !barButtonItem.expired(); }
};

// An alert or action sheet presented like a screen (over its presenter, which stays visible).
// Choosing an action dismisses the controller and then runs the action's handler.
class AlertController : public ViewController, public PresentedAlert {
 public:
  static std::shared_ptr<AlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                   std::optional<std::string> message,
                                                                   AlertControllerStyle style);
  AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);

  AlertControllerStyle preferredStyle() const { return style_; }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
  void addAction(const std::shared_ptr<AlertAction>& action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  std::shared_ptr<AlertAction> preferredAction() const { return preferred_; }
  // Stored as given: the action is neither added to actions_ nor checked against it.
  void setPreferredAction(std::shared_ptr<AlertAction> action) { preferred_ = std::move(action); }
  // The callback runs once, during this call, before the field joins textFields().
  void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure);
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }
  // The popover anchor (used for a sheet on a pad).
  PopoverAnchor& popoverPresentationController() { return anchor_; }
  // True when presented as a sheet on a pad without an anchor (the platform refuses; we show it
  // centred instead).
  bool presentedWithoutAnchor() const { return missingAnchor_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::string alertKind() const override { return "alert-controller"; }
  long alertTag() const override;
  std::string alertTitle() const override { return title(); }
  // A missing message and an empty one look the same here; message() tells them apart.
  std::string alertMessage() const override { return message_.value_or(""); }
  std::vector<std::string> alertButtonTitles() const override;
  bool pressButtonAtIndex(long index) override;
  bool holdsInput(const View& input) const override;

 private:
  std::optional<std::string> message_;
  // Has no setter, because the constructor derives the modal presentation style from it.
  AlertControllerStyle style_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::shared_ptr<AlertAction> preferred_;
  std::vector<std::shared_ptr<TextField>> textFields_;
  PopoverAnchor anchor_;
  // False until viewWillAppear() first works it out.
  bool missingAnchor_ = false;
};

}  // namespace quor::platform
