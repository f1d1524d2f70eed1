/*
 * Each setter here stores its value and then calls changed, which passes the item to its bar so
 * that the bar can react.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"

namespace quor::platform {

// The weak link is locked for the length of the call; an item with no bar, or whose bar is gone,
// just keeps the new value.
void NavigationItem::changed() {
  if (auto bar = bar_.lock()) bar->itemChanged(*this);
}

void NavigationItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  titleView_ = std::move(view);
  changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  (void)animated;
  left_ = std::move(item);
  changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  (void)animated;
  right_ = std::move(item);
  changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
  (void)animated;
  hidesBackButton_ = hides;
  changed();
}

}  // namespace quor::platform
