/*
 * Runs an alert or sheet as a view controller and lists it on the shared alert stack between its
 * appear and disappear calls. Loading the view gathers the text fields added so far. A press looks
 * up the action by index, dismisses the controller and hands the action's handler over as the
 * dismissal's completion.
 */
#include "platform/ui/AlertController.h"

#include "platform/base/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace quor::platform {

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style, Handler handler) {
  return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                           std::optional<std::string> message,
                                                                           AlertControllerStyle style) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
  if (title) setTitle(*title);
  // Only a sheet on a pad becomes a popover; an alert on a pad stays Custom.
  bool padSheet = style == AlertControllerStyle::ActionSheet && Device::isPad();
  setModalPresentationStyle(padSheet ? ModalPresentationStyle::Popover : ModalPresentationStyle::Custom);
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
  if (action) actions_.push_back(action);
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure) {
  // A sheet takes no text fields, so the configure callback is not run either.
  if (style_ != AlertControllerStyle::Alert) return;
  auto field = std::make_shared<TextField>(Rect(0, 0, 240, 24));
  if (configure) configure(*field);
  textFields_.push_back(field);
}

void AlertController::loadView() {
  auto view = std::make_shared<View>(Screen::mainScreen().bounds());
  // Fields must be added before the view loads, as only those present now become subviews.
  for (auto& f : textFields_) view->addSubview(f);
  setView(view);
}

void AlertController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Worked out at each appearance, so the anchor has to be set, and its target still alive, by
  // then.
  missingAnchor_ = modalPresentationStyle() == ModalPresentationStyle::Popover && !anchor_.isSet();
  AlertStack::shared().push(std::dynamic_pointer_cast<PresentedAlert>(shared_from_this()));
}

void AlertController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  AlertStack::shared().remove(this);
}

bool AlertController::holdsInput(const View& input) const {
  auto v = viewIfLoaded();
  return v && input.isDescendantOfView(v.get());
}

long AlertController::alertTag() const {
  auto v = viewIfLoaded();
  return v ? static_cast<long>(v->tag()) : 0;
}

std::vector<std::string> AlertController::alertButtonTitles() const {
  std::vector<std::string> titles;
  // Keeps the order of actions_, so a title's position is the index to press.
  for (auto& a : actions_) titles.push_back(a->title());
  return titles;
}

bool AlertController::pressButtonAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(actions_.size())) return false;
  auto action = actions_[static_cast<std::size_t>(index)];
  // A disabled action answers false and leaves the alert up.
  if (!action->isEnabled()) return false;
  auto self = shared_from_this();
  // The lambda holds its own reference to the action, so the handler can run even if the
  // controller has let go of it.
  dismissViewControllerAnimated(false, [action] { action->run(); });
  return true;
}

}  // namespace quor::platform
