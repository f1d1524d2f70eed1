#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/ui/LayoutContext.h"

namespace quor::platform {

void ScrollView::setContentOffset(Point offset, bool animated) {
  (void)animated;
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
  Rect b = bounds();
  Point offset = b.origin;
  if (rect.maxY() > b.maxY()) offset.y = rect.maxY() - b.height();
  if (rect.minY() < offset.y) offset.y = rect.minY();
  if (rect.maxX() > b.maxX()) offset.x = rect.maxX() - b.width();
  if (rect.minX() < offset.x) offset.x = rect.minX();
  if (!(offset == b.origin)) setContentOffset(offset, animated);
}

void ScrollView::zoomToRect(Rect rect, bool animated) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  Rect b = bounds();
  double scale = std::min(b.width() / rect.width(), b.height() / rect.height());
  zoomScale_ = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  setContentOffset({std::max(0.0, rect.x() * zoomScale_), std::max(0.0, rect.y() * zoomScale_)}, animated);
}

void ScrollView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  using C = LayoutContext;
  if (auto v = C::size(node, "contentSize")) setContentSize(*v);
  if (auto v = C::boolean(node, "scrollEnabled")) setScrollEnabled(*v);
  if (auto v = C::boolean(node, "pagingEnabled")) setPagingEnabled(*v);
  if (auto v = C::boolean(node, "bounces")) setBounces(*v);
  if (C::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(context.owner));
}

}  // namespace quor::platform
