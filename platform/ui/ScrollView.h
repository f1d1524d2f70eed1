#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

namespace quor::platform {

class ScrollView;

// The platform's deceleration rates.
inline constexpr double kScrollViewDecelerationRateNormal = 0.998;
inline constexpr double kScrollViewDecelerationRateFast = 0.99;

// How long an animated offset change takes on the clock.
inline constexpr double kScrollViewAnimationDuration = 0.3;
// A drag starts once the finger has moved this far from where it went down.
inline constexpr double kScrollViewDragThreshold = 10;
// A release slower than this (points per second) does not decelerate.
inline constexpr double kScrollViewMinimumFlingVelocity = 50;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    (void)scrollView;
    (void)willDecelerate;
  }
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
};

// A view whose bounds origin is its content offset. Every change of the offset tells the
// delegate. An animated change applies its end offset at once (one did-scroll) and ends after
// kScrollViewAnimationDuration on the clock (did-end-scrolling-animation, or did-end-decelerating
// when it took over a deceleration).
//
// Dragging (the window hands a moving finger over, see Window::touchMoved): will-begin-dragging,
// the offset follows the finger (held within the content unless it bounces, then half the
// overshoot), and at the release did-end-dragging with will-decelerate. A release faster than
// kScrollViewMinimumFlingVelocity, or one outside the content, decelerates: will-begin-decelerating,
// then the content glides on the clock in 1/60 s frames (speed times the deceleration rate per
// millisecond; a bounce returns inside the content) and did-end-decelerating when it rests. An
// animated offset change made meanwhile (a snap from the delegate) takes the deceleration over.
class ScrollView : public View {
 public:
  using View::View;
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets) { contentInset_ = insets; }
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  // Scrolls the least distance that brings the rectangle (content coordinates) into view.
  void scrollRectToVisible(Rect rect, bool animated = false);
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  double zoomScale() const { return zoomScale_; }
  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
  // Zooms as near to filling the view with the rectangle (content coordinates) as the zoom
  // limits allow, and scrolls to its top left corner.
  void zoomToRect(Rect rect, bool animated = false);

  // Drag state.
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
  // Asked when a drag starts over `view` (inside the content): true cancels the view's touch in
  // favour of scrolling. The platform's answer: true except for controls.
  virtual bool touchesShouldCancelInContentView(View& view);
  // Whether the content is larger than the view along the axis (0 horizontal, 1 vertical).
  bool canScrollAlongAxis(int axis) const;

  // Window side: the finger that went down in this scroll view moved far enough to drag, moved
  // again (window points), and was lifted with a speed (points per second, finger direction).
  void beginDragging(Point windowPoint);
  void dragTo(Point windowPoint);
  void endDragging(Point velocity);

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) override;

 private:
  // The offset range the content allows: 0 up to content size minus bounds, per axis.
  Point maximumOffset() const;
  Point clampedOffset(Point offset) const;
  void moveContent(Point offset);  // sets the offset and tells the delegate, not animated
  void stopMotion();
  void decelerationFrame(std::uint64_t generation, Point velocity);
  void bounceFrame(std::uint64_t generation, Point from, Point to, int frame);
  void motionEnded(std::uint64_t generation);

  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  double decelerationRate_ = kScrollViewDecelerationRateNormal;
  double zoomScale_ = 1;
  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  bool canCancelContentTouches_ = true;
  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  Point dragStartWindowPoint_;
  Point dragStartOffset_;
  // Bumped by every motion that replaces the one before (an animation, a new drag).
  std::uint64_t motion_ = 0;
  std::uint64_t timer_ = 0;
};

}  // namespace quor::platform
