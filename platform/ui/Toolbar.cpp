/*
 * Keeps a bar's subviews in step with the custom views of its items, and lists the plain titles
 * for dumps.
 */
#include "platform/ui/Toolbar.h"

namespace quor::platform {

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  (void)animated;
  // An old custom view that has since moved to another superview stays there.
  for (const auto& item : items_)
    if (item && item->customView() && item->customView()->superview().get() == this)
      item->customView()->removeFromSuperview();
  items_ = std::move(items);
  for (const auto& item : items_)
    if (item && item->customView()) addSubview(item->customView());
}

void Toolbar::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  for (const auto& item : items_)
    if (item && !item->customView() && !item->title().empty()) out.push_back("\"" + item->title() + "\"");
}

}  // namespace quor::platform
