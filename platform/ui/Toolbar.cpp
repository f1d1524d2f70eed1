#include "platform/ui/Toolbar.h"

#include "platform/ui/BarButtonItem.h"

namespace quor::platform {

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  (void)animated;
  for (auto& old : items_)
    if (old && old->customView() && old->customView()->superview().get() == this) old->customView()->removeFromSuperview();
  items_ = std::move(items);
  double x = 8;
  for (auto& item : items_) {
    if (!item || !item->customView()) continue;
    auto v = item->customView();
    Rect f = v->frame();
    v->setFrame(Rect(x, (bounds().height() - f.height()) / 2, f.width(), f.height()));
    x += f.width() + 8;
    addSubview(v);
  }
}

void Toolbar::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  for (auto& item : items_) {
    if (!item || item->customView() || item->title().empty()) continue;
    out.push_back("item=\"" + item->title() + "\"" + (item->isEnabled() ? "" : " disabled"));
  }
}

}  // namespace quor::platform
