#include "platform/ui/ActionSheet.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace quor::platform {

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : View(Rect(0, 0, 320, 200)), title_(std::move(title)), delegate_(std::move(delegate)) {
  if (destructiveButtonTitle) destructiveIndex_ = addButtonWithTitle(*destructiveButtonTitle);
  for (auto& t : otherButtonTitles) addButtonWithTitle(t);
  if (cancelButtonTitle) cancelIndex_ = addButtonWithTitle(*cancelButtonTitle);
}

long ActionSheet::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return static_cast<long>(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<std::size_t>(index)];
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  (void)view;  // the sheet covers the key window whatever view it is shown from
  if (visible_) return;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  visible_ = true;
  if (auto window = Application::sharedApplication().keyWindow()) {
    container_ = std::make_shared<View>(window->bounds());
    container_->setLayoutName("alert");
    Rect b = window->bounds();
    setFrame(Rect((b.width() - frame().width()) / 2, b.height() - frame().height(), frame().width(),
                  frame().height()));
    container_->addSubview(self);
    window->addSubview(container_);
  }
  AlertStack::shared().push(self);
}

void ActionSheet::close(long index) {
  auto self = shared_from_this();
  if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
  visible_ = false;
  AlertStack::shared().remove(this);
  if (container_) {
    container_->removeFromSuperview();
    removeFromSuperview();
    container_.reset();
  }
  if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

void ActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
  (void)animated;
  if (!visible_) return;
  close(buttonIndex);
}

bool ActionSheet::pressButtonAtIndex(long index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  auto self = shared_from_this();
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
  if (visible_) close(index);
  return true;
}

}  // namespace quor::platform
