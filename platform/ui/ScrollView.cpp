/*
 * Moves content by changing the bounds origin, driven by direct offset changes, finger drags and
 * frames scheduled on the main run loop. A drag passes through beginDragging, dragTo and
 * endDragging in that order, and the release either stops there or starts a glide or a bounce that
 * reschedules itself frame by frame. The motion_ counter ties these paths together: a motion
 * remembers its number, and a callback whose number is out of date does nothing. Delegate calls
 * can start another motion or release the view, so the number is compared again after them and a
 * strong reference is held meanwhile.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutContext.h"

namespace quor::platform {

namespace {

constexpr double kFrame = 1.0 / 60;
// A gliding content stops below this speed (points per second).
constexpr double kRestingSpeed = 5;

double component(Point p, int axis) { return axis == 0 ? p.x : p.y; }

}  // namespace

ScrollView::~ScrollView() {
  if (timer_) RunLoop::main().cancel(timer_);
}

// An immediate change leaves a running animation or glide in place, since it neither bumps motion_
// nor cancels the timer. The offset is not clamped on either path.
void ScrollView::setContentOffset(Point offset, bool animated) {
  auto keep = weak_from_this().lock();
  if (!animated) {
    moveContent(offset);
    return;
  }
  // The end offset applies at once; the animation ends on the clock.
  std::uint64_t generation = ++motion_;
  if (timer_) RunLoop::main().cancel(timer_);
  timer_ = 0;
  moveContent(offset);
  if (generation != motion_) return;  // the delegate started another motion meanwhile
  // The timer holds the view weakly, so a pending animation does not keep it alive. A view without
  // a shared owner gets no timer and so no end callback.
  std::weak_ptr<View> weak = weak_from_this();
  if (weak.expired()) return;
  timer_ = RunLoop::main().schedule(kScrollViewAnimationDuration, [weak, generation] {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->motionEnded(generation);
  });
}

// Keeps the size of the bounds and replaces only the origin. The delegate is told even when the
// offset is unchanged, so callers that want silence compare first.
void ScrollView::moveContent(Point offset) {
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// Content smaller than the view gives 0 rather than a negative limit, which also keeps the range
// in clampedOffset valid.
Point ScrollView::maximumOffset() const {
  Rect b = bounds();
  return {std::max(0.0, contentSize_.width - b.width()), std::max(0.0, contentSize_.height - b.height())};
}

Point ScrollView::clampedOffset(Point offset) const {
  Point max = maximumOffset();
  return {std::clamp(offset.x, 0.0, max.x), std::clamp(offset.y, 0.0, max.y)};
}

bool ScrollView::canScrollAlongAxis(int axis) const {
  Rect b = bounds();
  return axis == 0 ? contentSize_.width > b.width() : contentSize_.height > b.height();
}

bool ScrollView::touchesShouldCancelInContentView(View& view) { return dynamic_cast<Control*>(&view) == nullptr; }

// Ends whatever is running without telling the delegate. Bumping the counter also disarms a frame
// that is still on its way.
void ScrollView::stopMotion() {
  ++motion_;
  if (timer_) RunLoop::main().cancel(timer_);
  timer_ = 0;
  decelerating_ = false;
}

void ScrollView::beginDragging(Point windowPoint) {
  auto keep = weak_from_this().lock();
  stopMotion();
  tracking_ = true;
  dragging_ = true;
  dragStartWindowPoint_ = windowPoint;
  dragStartOffset_ = contentOffset();
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

// The offset is worked out from where the drag began, not from the previous step, so the halving
// past an end does not build up over successive moves. With a limit of 100, a start offset of 90
// and a finger moved by -30, the wanted offset is 120 and a bouncing view shows 110.
void ScrollView::dragTo(Point windowPoint) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  Point max = maximumOffset();
  Point offset = contentOffset();
  double moved[2] = {windowPoint.x - dragStartWindowPoint_.x, windowPoint.y - dragStartWindowPoint_.y};
  double* target[2] = {&offset.x, &offset.y};
  double limit[2] = {max.x, max.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (!canScrollAlongAxis(axis)) continue;
    double wanted = component(dragStartOffset_, axis) - moved[axis];
    double inside = std::clamp(wanted, 0.0, limit[axis]);
    // Past an end the content follows the finger at half speed when it bounces, else not at all.
    *target[axis] = bounces_ ? inside + (wanted - inside) / 2 : inside;
  }
  if (!(offset == contentOffset())) moveContent(offset);
}

void ScrollView::endDragging(Point fingerVelocity) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  tracking_ = false;
  dragging_ = false;
  // The content moves against the finger.
  Point velocity{canScrollAlongAxis(0) ? -fingerVelocity.x : 0, canScrollAlongAxis(1) ? -fingerVelocity.y : 0};
  Point offset = contentOffset();
  // Content left past an end must return whatever the release speed, while inside the range a
  // glide needs both enough speed and room in its direction.
  Point inside = clampedOffset(offset);
  bool outside = !(inside == offset);
  Point max = maximumOffset();
  bool roomToGlide = (velocity.x > 0 && offset.x < max.x) || (velocity.x < 0 && offset.x > 0) ||
                     (velocity.y > 0 && offset.y < max.y) || (velocity.y < 0 && offset.y > 0);
  bool fast = std::hypot(velocity.x, velocity.y) >= kScrollViewMinimumFlingVelocity;
  bool willDecelerate = outside || (fast && roomToGlide);
  // Taken before the delegate is called, so that an animation started in either callback below
  // shows up as a changed number.
  std::uint64_t generation = motion_;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
  if (!willDecelerate) return;
  decelerating_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  // An animated offset change from the delegate took the motion over; it ends the deceleration.
  if (generation != motion_ || !decelerating_) return;
  generation = ++motion_;
  if (outside)
    bounceFrame(generation, offset, inside, 0);
  else
    decelerationFrame(generation, velocity);
}

// Each run handles one frame and schedules the next. The offset is read afresh every time, so the
// glide continues from wherever an immediate change put the content.
void ScrollView::decelerationFrame(std::uint64_t generation, Point velocity) {
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = RunLoop::main().schedule(kFrame, [weak, generation, velocity]() mutable {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || generation != self->motion_) return;
    self->timer_ = 0;
    // The rate is the share of speed kept per millisecond.
    double keep = std::pow(self->decelerationRate_, 1000 * kFrame);
    // At the normal rate of 0.998 a frame keeps about 0.967 of the speed: 1000 points per second
    // drops to about 967 and moves the content about 16 points.
    velocity = {velocity.x * keep, velocity.y * keep};
    Point from = self->contentOffset();
    Point to = self->clampedOffset({from.x + velocity.x * kFrame, from.y + velocity.y * kFrame});
    // An axis that no longer moves, for example at its end, loses its speed so that it cannot hold
    // off the resting check while the other axis glides on.
    if (to.x == from.x) velocity.x = 0;
    if (to.y == from.y) velocity.y = 0;
    if (!(to == from)) self->moveContent(to);
    if (generation != self->motion_) return;
    if (std::hypot(velocity.x, velocity.y) < kRestingSpeed) {
      self->motionEnded(generation);
      return;
    }
    self->decelerationFrame(generation, velocity);
  });
}

// Moves in a straight line from one point to the other. 0.3 seconds at 1/60 gives 18 frames, so
// frame 0 covers 1/18 of the way and frame 17 reaches t = 1 and ends the motion.
void ScrollView::bounceFrame(std::uint64_t generation, Point from, Point to, int frame) {
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = RunLoop::main().schedule(kFrame, [weak, generation, from, to, frame] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || generation != self->motion_) return;
    self->timer_ = 0;
    const int frames = static_cast<int>(std::lround(kScrollViewAnimationDuration / kFrame));
    double t = std::min(1.0, static_cast<double>(frame + 1) / frames);
    self->moveContent({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    if (generation != self->motion_) return;
    if (t >= 1) {
      self->motionEnded(generation);
      return;
    }
    self->bounceFrame(generation, from, to, frame + 1);
  });
}

void ScrollView::motionEnded(std::uint64_t generation) {
  if (generation != motion_) return;
  timer_ = 0;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  // The flag decides which end callback is due, and is cleared first so that an animation started
  // inside the callback reports its own end as an animation.
  if (decelerating_) {
    decelerating_ = false;
    if (d) d->scrollViewDidEndDecelerating(*this);
  } else if (d) {
    d->scrollViewDidEndScrollingAnimation(*this);
  }
}

// The near edges are tested last, so a rectangle larger than the view ends up aligned at its top
// or left. With a view 100 high at offset 0, a rectangle from 150 to 180 scrolls to 80.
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
  // The smaller ratio lets the whole rectangle fit: a 300 by 400 view and a 100 by 200 rectangle
  // give 2, before the limits apply. The inner max keeps the clamp range valid when the maximum is
  // set below the minimum.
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
  // An owner that is not a ScrollViewDelegate casts to null, which leaves the view without a
  // delegate.
  if (C::string(node, "delegate").value_or("") == "owner")
    setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(context.owner));
}

}  // namespace quor::platform
