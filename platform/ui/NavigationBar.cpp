/*
 * Keeps a stack of navigation items and shows the custom views of the last one as subviews. Each
 * change to the stack updates the items' back references to the bar and then calls
 * installItemViews, which swaps the subviews and requests layout. layoutSubviews later positions
 * them. The animated flags have no effect: changes apply at once.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"

namespace quor::platform {

NavigationBar::NavigationBar() : View(Rect(0, 0, 320, 44)) {}
NavigationBar::NavigationBar(Rect frame) : View(frame) {}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated) {
  (void)animated;
  // Cleared on all old items first, so those not in the new list stop pointing here; the ones that
  // stay are set again below.
  for (auto& i : items_) i->bar_.reset();
  items_.clear();
  // Drops nulls and repeats, keeping the first occurrence: [a, null, b, a] becomes [a, b] with b
  // on top.
  for (auto& i : items)
    if (i && std::find(items_.begin(), items_.end(), i) == items_.end()) items_.push_back(i);
  // Null when no shared pointer owns the bar, in which case the items get an empty back reference.
  auto self = std::static_pointer_cast<NavigationBar>(weak_from_this().lock());
  for (auto& i : items_) i->bar_ = self;
  installItemViews();
}

void NavigationBar::pushNavigationItem(const std::shared_ptr<NavigationItem>& item, bool animated) {
  (void)animated;
  if (!item) return;
  items_.push_back(item);
  item->bar_ = std::static_pointer_cast<NavigationBar>(weak_from_this().lock());
  installItemViews();
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated) {
  (void)animated;
  if (items_.empty()) return nullptr;
  auto item = items_.back();
  items_.pop_back();
  item->bar_.reset();
  installItemViews();
  return item;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::shared_ptr<Image> NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const {
  auto it = backgrounds_.find(metrics);
  return it == backgrounds_.end() ? nullptr : it->second;
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image, BarMetrics metrics) {
  backgrounds_[metrics] = std::move(image);
}

// The offered height is ignored, and a width of zero or less falls back to the current one.
Size NavigationBar::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : bounds().width(), 44}; }

void NavigationBar::itemChanged(const NavigationItem& item) {
  // Compared by address. Items below the top need no work, because their views are read when they
  // come to the top.
  if (topItem().get() == &item) installItemViews();
}

// Compares the views the top item wants with those installed earlier and changes only the
// difference. With an empty stack nothing is wanted, so the installed views are removed.
void NavigationBar::installItemViews() {
  std::vector<std::shared_ptr<View>> wanted;
  if (auto top = topItem()) {
    if (top->leftBarButtonItem() && top->leftBarButtonItem()->customView())
      wanted.push_back(top->leftBarButtonItem()->customView());
    if (top->rightBarButtonItem() && top->rightBarButtonItem()->customView())
      wanted.push_back(top->rightBarButtonItem()->customView());
    if (top->titleView()) wanted.push_back(top->titleView());
  }
  for (auto& w : installed_) {
    auto v = w.lock();
    // Removes a view only while it is still a child of this bar; one that has since moved to
    // another parent is left there.
    if (v && v->superview().get() == this && std::find(wanted.begin(), wanted.end(), v) == wanted.end())
      v->removeFromSuperview();
  }
  installed_.clear();
  for (auto& v : wanted) {
    // A view already in the bar is not added again, so it keeps its place among the subviews.
    if (v->superview().get() != this) addSubview(v);
    installed_.push_back(v);
  }
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  auto top = topItem();
  if (!top) return;
  Rect b = bounds();
  auto place = [&](const std::shared_ptr<View>& v, bool left) {
    Rect f = v->frame();
    // In a 320 by 44 bar, a 60 by 30 view on the right gets x 320 - 60 - 8 = 252 and y (44 - 30) /
    // 2 = 7. Sizes are kept; only the position changes.
    double x = left ? 8 : b.width() - f.width() - 8;
    v->setFrame(Rect(x, (b.height() - f.height()) / 2, f.width(), f.height()));
  };
  if (auto l = top->leftBarButtonItem(); l && l->customView()) place(l->customView(), true);
  if (auto r = top->rightBarButtonItem(); r && r->customView()) place(r->customView(), false);
  if (auto t = top->titleView()) {
    Rect f = t->frame();
    // Centred on the whole bar, without regard to the widths of the side views.
    t->setFrame(Rect((b.width() - f.width()) / 2, (b.height() - f.height()) / 2, f.width(), f.height()));
  }
}

}  // namespace quor::platform
