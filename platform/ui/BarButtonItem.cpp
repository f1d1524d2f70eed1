/*
 * Builds bar items from a title, an image, a custom view or a system kind, and runs their action
 * on a tap. System kinds are turned into ordinary titles and styles at construction.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace quor::platform {

BarButtonItem::BarButtonItem(std::string title, Style style, const void* target, Action action)
    : title_(std::move(title)), style_(style), target_(target), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, Style style, const void* target, Action action)
    : image_(std::move(image)), style_(style), target_(target), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

BarButtonItem::BarButtonItem(SystemItem systemItem, const void* target, Action action)
    : systemItem_(systemItem), target_(target), action_(std::move(action)) {
  switch (systemItem) {
    case SystemItem::Done:
      title_ = "Done";
      style_ = Style::Done;
      break;
    case SystemItem::Cancel:
      title_ = "Cancel";
      break;
    case SystemItem::Edit:
      title_ = "Edit";
      break;
    case SystemItem::Save:
      title_ = "Save";
      style_ = Style::Done;
      break;
    case SystemItem::Add:
      title_ = "+";
      break;
    // Spaces and None have no title and are left out of accessibility.
    default:
      isAccessibilityElement_ = false;
      break;
  }
}

bool BarButtonItem::performAction() {
  if (!enabled_ || !action_) return false;
  // The action may drop the last reference to this item or replace its action, so both are held
  // until the call returns. An item not owned by a shared pointer gives null here instead of
  // throwing.
  auto keep = weak_from_this().lock();
  auto action = action_;
  action(*this);
  return true;
}

}  // namespace quor::platform
