/*
 * Keeps a spinner's animating flag and, while hidesWhenStopped_ is on, makes the view's hidden
 * state follow it. Both constructors start it stopped, hidden and without user interaction.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/ui/LayoutContext.h"

namespace quor::platform {

// WhiteLarge gives a 37 by 37 frame, the other styles 20 by 20.
ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(0, 0, style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20,
                style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20)),
      style_(style) {
  setHidden(true);
  setUserInteractionEnabled(false);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame), style_(ActivityIndicatorViewStyle::White) {
  setHidden(true);
  setUserInteractionEnabled(false);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // Turning hiding off shows a stopped view at once. An animating view is left alone until
  // stopAnimating().
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  View::applyLayoutProperties(node, context);
  if (auto v = LayoutContext::boolean(node, "hidesWhenStopped")) setHidesWhenStopped(*v);
  if (auto v = LayoutContext::number(node, "style"))
    style_ = static_cast<ActivityIndicatorViewStyle>(static_cast<int>(*v));
  // Only true acts here: false does not stop a view that is already animating.
  if (auto v = LayoutContext::boolean(node, "animating"); v && *v) startAnimating();
}

void ActivityIndicatorView::describeAttributes(std::vector<std::string>& out) const {
  View::describeAttributes(out);
  out.push_back(animating_ ? "animating" : "stopped");
}

}  // namespace quor::platform
