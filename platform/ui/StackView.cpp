/*
 * Lays its arranged views out one after another along the axis, stretching them to the full bounds
 * across it. Hidden views take neither length nor spacing, so the stack observes each arranged
 * view's hidden state and asks for a new layout when it changes. Measuring and placing share
 * lengthOf, which keeps the intrinsic size in step with the frames.
 */
#include "platform/ui/StackView.h"

#include <algorithm>

#include "platform/ui/LayoutContext.h"

namespace quor::platform {

// An arranged view can outlive the stack, so the observers registered under this pointer are taken
// off here.
StackView::~StackView() {
  for (auto& view : arranged_) view->removeHiddenObserver(this);
}

void StackView::setAxis(Axis axis) {
  axis_ = axis;
  setNeedsLayout();
}

void StackView::setSpacing(double spacing) {
  spacing_ = spacing;
  setNeedsLayout();
}

// Null and already arranged views are ignored, so a view has one place and one observer.
void StackView::addArrangedSubview(const std::shared_ptr<View>& view) {
  if (!view || std::find(arranged_.begin(), arranged_.end(), view) != arranged_.end()) return;
  arranged_.push_back(view);
  addSubview(view);
  std::weak_ptr<View> weak = weak_from_this();
  view->addHiddenObserver(this, [weak](bool, bool) {
    if (auto self = weak.lock()) self->setNeedsLayout();
  });
  setNeedsLayout();
}

// Ends only the arrangement; the view is not taken out of the subviews here.
void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) {
  auto it = std::find(arranged_.begin(), arranged_.end(), view);
  if (it == arranged_.end()) return;
  (*it)->removeHiddenObserver(this);
  arranged_.erase(it);
  setNeedsLayout();
}

double StackView::lengthOf(const View& view) const {
  Size intrinsic = view.intrinsicContentSize();
  if (axis_ == Axis::Vertical)
    return intrinsic.height != kViewNoIntrinsicMetric ? intrinsic.height : view.frame().height();
  return intrinsic.width != kViewNoIntrinsicMetric ? intrinsic.width : view.frame().width();
}

// Spacing counts only between shown views: heights 20 and 40 around a hidden view, with spacing 8,
// give 68.
Size StackView::intrinsicContentSize() const {
  double total = 0;
  int shown = 0;
  for (auto& view : arranged_) {
    if (view->isHidden()) continue;
    total += lengthOf(*view);
    ++shown;
  }
  if (shown > 1) total += spacing_ * (shown - 1);
  if (axis_ == Axis::Vertical) return {bounds().width(), total};
  return {total, bounds().height()};
}

void StackView::layoutSubviews() {
  double at = 0;
  for (auto& view : arranged_) {
    if (view->isHidden()) continue;
    double length = lengthOf(*view);
    if (axis_ == Axis::Vertical)
      view->setFrame({0, at, bounds().width(), length});
    else
      view->setFrame({at, 0, length, bounds().height()});
    at += length + spacing_;
  }
}

void StackView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  if (auto v = LayoutContext::string(node, "axis")) setAxis(*v == "horizontal" ? Axis::Horizontal : Axis::Vertical);
  if (auto v = LayoutContext::number(node, "spacing")) setSpacing(*v);
}

}  // namespace quor::platform
