/*
 * Builds an alert's buttons and text fields, shows it centred over the key window and closes it.
 * Showing goes through will-present, attaching, the alert stack and did-present; closing goes
 * through will-dismiss, leaving the stack, detaching and did-dismiss. The visible flag stops a
 * second show and turns away presses on a closed alert. A shared pointer must own the alert before
 * it is shown.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace quor::platform {

AlertView::AlertView() : View(Rect(0, 0, 270, 140)) {}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : AlertView() {
  title_ = std::move(title);
  message_ = std::move(message);
  delegate_ = std::move(delegate);
  // Cancel and two others get 0, 1 and 2. Without a cancel title the others start at 0 and
  // cancelIndex_ stays -1.
  if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
  for (auto& t : otherButtonTitles) addButtonWithTitle(t);
}

long AlertView::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return static_cast<long>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<std::size_t>(index)];
}

long AlertView::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_) return i;
  return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
  style_ = style;
  // Each call builds new fields, even for the same style, so typed text and pointers fetched
  // earlier belong to the old ones.
  fields_.clear();
  if (style == AlertViewStyle::Default) return;
  auto first = std::make_shared<TextField>(Rect(0, 0, 240, 24));
  // For the login style this first field stays readable and only the second is secure.
  first->setSecureTextEntry(style == AlertViewStyle::SecureTextInput);
  fields_.push_back(first);
  if (style == AlertViewStyle::LoginAndPasswordInput) {
    auto second = std::make_shared<TextField>(Rect(0, 0, 240, 24));
    second->setSecureTextEntry(true);
    fields_.push_back(second);
  }
}

bool AlertView::holdsInput(const View& input) const {
  // The fields are not made subviews here, so they are matched by address before the hierarchy is
  // tried.
  for (const auto& field : fields_)
    if (field.get() == &input) return true;
  return input.isDescendantOfView(this);
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(fields_.size())) return nullptr;
  return fields_[static_cast<std::size_t>(index)];
}

void AlertView::show() {
  if (visible_) return;
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = delegate()) d->willPresentAlertView(*this);
  visible_ = true;
  if (auto window = Application::sharedApplication().keyWindow()) {
    auto container = std::make_shared<View>(window->bounds());
    container->setLayoutName("alert");
    container_ = container;
    Rect b = window->bounds();
    // The default 270 by 140 alert in a 320 by 480 window lands at (25, 170).
    setFrame(Rect((b.width() - frame().width()) / 2, (b.height() - frame().height()) / 2, frame().width(),
                  frame().height()));
    container->addSubview(self);
    window->addSubview(container);
  }
  AlertStack::shared().push(self);
  if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::close(long index) {
  // Holds the alert until the last delegate call, as the container may own the only other
  // reference.
  auto self = shared_from_this();
  if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
  // Cleared before did-dismiss, so a delegate that shows the alert again from that call is not
  // turned away by show().
  visible_ = false;
  AlertStack::shared().remove(this);
  if (auto container = container_.lock()) container->removeFromSuperview();
  removeFromSuperview();
  container_.reset();
  if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
  (void)animated;
  if (!visible_) return;
  close(buttonIndex);
}

bool AlertView::pressButtonAtIndex(long index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  auto self = shared_from_this();
  if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
  // Skipped when the delegate has already dismissed the alert in the clicked call, so the dismiss
  // calls are not sent twice.
  if (visible_) close(index);
  return true;
}

}  // namespace quor::platform
