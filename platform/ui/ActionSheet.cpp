/*
 * Builds a sheet's button list, shows it and closes it, telling a weakly held delegate about each
 * stage. Showing puts the sheet in a container over a window and pushes it on the shared alert
 * stack; closing undoes both. A press and a dismissal in code meet in close(), but only the press
 * sends the clicked call. A shared pointer must own the sheet before it is shown.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace quor::platform {

ActionSheet::ActionSheet() : View(Rect(0, 0, 320, 44)) {}

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : ActionSheet() {
  title_ = std::move(title);
  delegate_ = std::move(delegate);
  // The order of adding fixes the indexes: destructive, two others and cancel get 0, 1, 2 and 3. A
  // button not given leaves its index at -1.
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

long ActionSheet::firstOtherButtonIndex() const {
  for (long i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  return -1;
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  if (visible_) return;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate()) d->willPresentActionSheet(*this);
  visible_ = true;
  std::shared_ptr<View> host = view ? std::static_pointer_cast<View>(view->window()) : nullptr;
  // Used for a null view or one without a window. If this is null too, the sheet is still visible
  // and on the stack, so it can be pressed.
  if (!host) host = Application::sharedApplication().keyWindow();
  if (host) {
    Rect b = host->bounds();
    auto container = std::make_shared<View>(b);
    container->setLayoutName("alert");
    container_ = container;
    // Three buttons and a title give 132 + 30 + 16 = 178, so in a window 480 high the sheet starts
    // at 302.
    double height = 44.0 * static_cast<double>(buttons_.size()) + (title_.empty() ? 0 : 30) + 16;
    setFrame(Rect(0, b.height() - height, b.width(), height));
    container->addSubview(self);
    host->addSubview(container);
  }
  AlertStack::shared().push(self);
  if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::showFromRect(Rect rect, const std::shared_ptr<View>& view, bool animated) {
  (void)rect;
  (void)animated;
  showInView(view);
}

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated) {
  (void)item;
  (void)animated;
  showInView(nullptr);
}

void ActionSheet::close(long index) {
  // Keeps the sheet alive to the last delegate call, since removing the container may drop the
  // final strong reference.
  auto self = shared_from_this();
  if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
  visible_ = false;
  AlertStack::shared().remove(this);
  if (auto container = container_.lock()) container->removeFromSuperview();
  removeFromSuperview();
  container_.reset();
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
  // The delegate may have dismissed the sheet during the clicked call; the second check avoids a
  // repeated close.
  if (visible_) close(index);
  return true;
}

}  // namespace quor::platform
