/*
 * Implements a tree of views in which parents own their children and children point back weakly.
 * Geometry is stored as bounds, center and transform; the frame is computed from them, and points
 * convert between views by way of the root. A change of size first resizes the subviews by their
 * masks, then marks the view for a layout pass that the main run loop performs later. Focus is one
 * process-wide weak reference, handed over by a fixed sequence of questions and callbacks.
 * Animation blocks run at once, and their completions come later, told whether the changed views
 * are still in a window.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutContext.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace quor::platform {

namespace {

// Held weakly, so having the focus does not keep a view alive; a destroyed responder reads as
// none.
struct FirstResponder {
  std::weak_ptr<View> view;
};

FirstResponder& firstResponder() {
  // Made once and not freed, so the pointer captured by the reset hook stays valid. The hook
  // clears the focus but keeps the object.
  static FirstResponder* fr = [] {
    auto* made = new FirstResponder;
    registerResetHook("First responder", [made] { made->view.reset(); });
    return made;
  }();
  return *fr;
}

// A view changed inside an animation block, with whether it was in a window at that moment.
struct AnimatedView {
  std::weak_ptr<View> view;
  bool inWindow;
};
// The list of the innermost running animation block on this thread; null outside a block, when
// changes are not recorded.
thread_local std::vector<AnimatedView>* tAnimated = nullptr;

// False when a view that was in a window at the change has since been destroyed or left it. Views
// that were outside a window then do not count, so an empty list is finished.
bool finishedFor(const std::vector<AnimatedView>& views) {
  for (const auto& a : views) {
    if (!a.inWindow) continue;
    auto v = a.view.lock();
    if (!v || !v->window()) return false;
  }
  return true;
}

std::string transitionName(AnimationOptions options) {
  // The transition is a number in bits 20 to 22, not a set of flags: 5 << 20 gives 5,
  // cross-dissolve, whatever the other bits say.
  switch ((options >> 20) & 7) {
    case 1:
      return "flip-from-left";
    case 2:
      return "flip-from-right";
    case 3:
      return "curl-up";
    case 4:
      return "curl-down";
    case 5:
      return "cross-dissolve";
    case 6:
      return "flip-from-top";
    case 7:
      return "flip-from-bottom";
    default:
      return "none";
  }
}

}  // namespace

// Window locations are in root coordinates, which a null view stands for in the conversions too.
Point Touch::locationInView(const View* view) const {
  if (!view) return windowLocation;
  return view->convertPointFromView(windowLocation, nullptr);
}

View::View() = default;

// A frame at (10, 20) of 100 by 50 becomes bounds (0, 0, 100, 50) and center (60, 45).
View::View(Rect frame) : bounds_(0, 0, frame.width(), frame.height()), center_{frame.midX(), frame.midY()} {}

// A child that someone else still holds lives on as the root of its own tree.
View::~View() {
  for (auto& sub : subviews_) sub->superview_.reset();
}

std::string View::className() const { return TypeName::of(typeid(*this)); }

// The scale works around the center, and a negative one counts by its size. With bounds of 100 by
// 50, center (60, 45) and a scale of 2, the frame is (-40, -5, 200, 100).
Rect View::frame() const {
  Size s{bounds_.width() * std::fabs(transform_.a), bounds_.height() * std::fabs(transform_.d)};
  return Rect(center_.x + transform_.tx - s.width / 2, center_.y + transform_.ty - s.height / 2, s.width, s.height);
}

namespace {

// Tells each registration in turn; one removed by an earlier handler is skipped.
template <typename List, typename... Args>
void notifyObservers(const List& list, Args... args) {
  if (list.empty()) return;
  // Handlers may add or remove observers, which would invalidate iterators into the live list. The
  // loop walks a copy and looks each entry up in the live list; observers added meanwhile wait for
  // the next change.
  auto copy = list;
  for (auto& entry : copy) {
    const void* observer = entry.first;  // a plain name: clang 14 cannot capture a structured binding
    bool still = std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.first == observer; });
    if (still) entry.second(args...);
  }
}

// Drops every registration made under this observer pointer, however many there are.
template <typename List>
void removeObserverFrom(List& list, const void* observer) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& o) { return o.first == observer; }), list.end());
}

}  // namespace

// The inverse of frame(): the scale is divided out of the size and the translation taken off the
// center, while the bounds origin stays. With a scale of 2, a frame of (0, 0, 200, 100) stores a
// size of 100 by 50 and center (100, 50).
void View::setFrame(Rect f) {
  noteAnimatedChange();
  Size size = f.size;
  // A zero scale cannot be divided out, so the given size is then stored as it is.
  if (transform_.a != 0 && transform_.a != 1) size.width /= std::fabs(transform_.a);
  if (transform_.d != 0 && transform_.d != 1) size.height /= std::fabs(transform_.d);
  bool resized = !(size == bounds_.size);
  Rect old = bounds_;
  bounds_.size = size;
  center_ = {f.midX() - transform_.tx, f.midY() - transform_.ty};
  // The bounds already hold the new size here, which resizeSubviews compares with the old one. A
  // plain move skips this and asks for no layout.
  if (resized) {
    resizeSubviews(old.size);
    setNeedsLayout();
  }
  // Sent on a plain move too; old and new bounds are then equal.
  notifyObservers(boundsObservers_, old, bounds_);
}

// The center stays, so a new size grows the frame on both sides: at center x 60, widening from 100
// to 140 moves the left edge from 10 to -10. A new origin alone shifts the coordinates of the
// subviews without a layout pass.
void View::setBounds(Rect b) {
  noteAnimatedChange();
  bool resized = !(b.size == bounds_.size);
  Rect old = bounds_;
  bounds_ = b;
  if (resized) {
    resizeSubviews(old.size);
    setNeedsLayout();
  }
  notifyObservers(boundsObservers_, old, bounds_);
}

namespace {

// One axis of autoresizing: the flexible parts of (margin before, length, margin after) inside
// a superview of `oldLength` share `change`, in proportion to their lengths (evenly when all are
// zero). Answers the new start and length.
std::pair<double, double> resizedSpan(double start, double length, double oldLength, double change, bool before,
                                      bool size, bool after) {
  // Negative parts, such as the margin of a view that sticks out of its superview, count as zero
  // and take no share while another flexible part has length.
  const double parts[3] = {std::max(0.0, start), std::max(0.0, length), std::max(0.0, oldLength - start - length)};
  const bool flexible[3] = {before, size, after};
  double total = 0;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    if (!flexible[i]) continue;
    total += parts[i];
    ++count;
  }
  if (count == 0) return {start, length};
  // With start 20, length 60 and old length 100, a change of 40 with flexible size and
  // after-margin is shared 60 to 20: the length gains 30 and becomes 90, and the start stays 20.
  auto share = [&](int i) {
    if (!flexible[i]) return 0.0;
    return total > 0 ? change * parts[i] / total : change / count;
  };
  // The share of the margin after is not returned, since it follows from the other two. Shrinking
  // stops at length zero.
  return {start + share(0), std::max(0.0, length + share(1))};
}

}  // namespace

// Expects the new size in bounds_ and takes the old one as argument. The masks are applied to
// frames, so transformed subviews resize by what they cover in this view.
void View::resizeSubviews(Size old) {
  const double dw = bounds_.size.width - old.width, dh = bounds_.size.height - old.height;
  for (const auto& sub : subviews_) {
    const AutoresizingMask m = sub->autoresizingMask_;
    if (m == kAutoresizingNone) continue;
    const Rect f = sub->frame();
    const auto [x, w] = resizedSpan(f.x(), f.width(), old.width, dw, m & kAutoresizingFlexibleLeftMargin,
                                    m & kAutoresizingFlexibleWidth, m & kAutoresizingFlexibleRightMargin);
    const auto [y, h] = resizedSpan(f.y(), f.height(), old.height, dh, m & kAutoresizingFlexibleTopMargin,
                                    m & kAutoresizingFlexibleHeight, m & kAutoresizingFlexibleBottomMargin);
    // setFrame carries the resize down to the subview's own subviews. Skipping unchanged frames
    // spares their observers a call and keeps them out of a running animation's list.
    if (x != f.x() || y != f.y() || w != f.width() || h != f.height()) sub->setFrame(Rect(x, y, w, h));
  }
}

// One observer may register several handlers, and each is called. An empty handler is dropped
// here, as calling it would throw.
void View::addHiddenObserver(const void* observer, HiddenObserver handler) {
  if (handler) hiddenObservers_.emplace_back(observer, std::move(handler));
}

void View::removeHiddenObserver(const void* observer) { removeObserverFrom(hiddenObservers_, observer); }

void View::addBoundsObserver(const void* observer, BoundsObserver handler) {
  if (handler) boundsObservers_.emplace_back(observer, std::move(handler));
}

void View::removeBoundsObserver(const void* observer) { removeObserverFrom(boundsObservers_, observer); }

void View::setCenter(Point c) {
  noteAnimatedChange();
  center_ = c;
}

// Changes the computed frame but not the bounds, so neither bounds observers nor layout hear of
// it.
void View::setTransform(const AffineTransform& t) {
  noteAnimatedChange();
  transform_ = t;
}

// Unlike the setters around it, this is not recorded for animations. Observers are told even when
// the value stays the same, and can compare old with new.
void View::setHidden(bool hidden) {
  bool old = hidden_;
  hidden_ = hidden;
  notifyObservers(hiddenObservers_, old, hidden);
}

void View::setAlpha(double alpha) {
  noteAnimatedChange();
  alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void View::setBackgroundColor(std::optional<Color> color) {
  noteAnimatedChange();
  backgroundColor_ = std::move(color);
}

// Without a color of its own a view takes that of its nearest ancestor that has one.
std::optional<Color> View::tintColor() const {
  if (tintColor_) return tintColor_;
  if (auto s = superview()) return s->tintColor();
  return std::nullopt;
}

// ---- hierarchy ----

void View::attach(const std::shared_ptr<View>& child, std::size_t index) {
  // Refuses a null child, the view itself and its own ancestors, which would close the tree into a
  // loop.
  if (!child || child.get() == this || isDescendantOfView(child.get())) return;
  // Must be read before the move, since notifyWindowChange compares it with the state afterwards.
  bool hadWindow = child->window() != nullptr;
  child->willMoveToSuperview(this);
  if (auto old = child->superview()) {
    if (old.get() == this) {
      // Moving within this view: only the order changes.
      auto it = std::find(subviews_.begin(), subviews_.end(), child);
      std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
      subviews_.erase(it);
      // Erasing the child shifts the later positions down by one. In A, B, C, moving A to index 3
      // erases position 0, lowers the index to 2 and gives B, C, A.
      if (index > from) --index;
      subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), child);
      child->didMoveToSuperview();
      return;
    }
    // Plain detach rather than removeFromSuperview, so the child gets one will-move and one
    // did-move call for the whole change of parent.
    old->detach(child.get());
  }
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), child);
  child->superview_ = weak_from_this();
  child->didMoveToSuperview();
  // A move from one place in a window to another leaves this without effect.
  child->notifyWindowChange(hadWindow);
  setNeedsLayout();
}

// Only unlinks the child and asks for layout; the move and window callbacks are up to the callers.
void View::detach(View* child) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == child; });
  if (it == subviews_.end()) return;
  // Holds the child, whose last reference may be the one erased, until its superview is cleared.
  auto keep = *it;
  subviews_.erase(it);
  keep->superview_.reset();
  setNeedsLayout();
}

void View::notifyWindowChange(bool hadWindow) {
  bool hasWindow = window() != nullptr;
  // Acts only on entering or leaving a window, not on a change from one window to another.
  if (hadWindow == hasWindow) return;
  if (!hasWindow) {
    // A first responder that leaves the window resigns.
    if (auto fr = currentFirstResponder(); fr && (fr.get() == this || fr->isDescendantOfView(this))) fr->resign(true);
  }
  // Tells the whole subtree, a parent before its children. It runs after the focus was given up,
  // so didMoveToWindow already finds the responder resigned.
  std::vector<View*> stack{this};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    v->didMoveToWindow();
    for (auto& s : v->subviews_) stack.push_back(s.get());
  }
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

// The position is taken before the move, and attach corrects it when the view is already a child
// here. An unknown sibling puts the view in front.
void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  attach(view, it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

// An unknown sibling puts the view at the back.
void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  attach(view, it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // The superview may hold the last reference, and the callbacks below still need the view after
  // detach.
  auto self = shared_from_this();
  bool hadWindow = window() != nullptr;
  willMoveToSuperview(nullptr);
  parent->detach(this);
  didMoveToSuperview();
  notifyWindowChange(hadWindow);
}

// Reorders without move callbacks or a layout pass. A view that is not a child here is ignored.
void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  subviews_.erase(it);
  subviews_.push_back(view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), view);
}

// Back to front. The sort is stable, so views with equal zPosition keep their subview order, and
// subviews_ itself is not touched.
std::vector<std::shared_ptr<View>> View::subviewsInDrawingOrder() const {
  auto order = subviews_;
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a->layer_.zPosition < b->layer_.zPosition; });
  return order;
}

// A view counts as its own descendant, which attach, endEditing and the focus check rely on or
// repeat.
bool View::isDescendantOfView(const View* view) const {
  if (!view) return false;
  for (auto v = superview(); v; v = v->superview())
    if (v.get() == view) return true;
  return view == this;
}

// Depth first, the view itself before its subviews; the first match wins.
std::shared_ptr<View> View::viewWithTag(std::int64_t tag) {
  if (tag_ == tag) return shared_from_this();
  for (auto& s : subviews_)
    if (auto found = s->viewWithTag(tag)) return found;
  return nullptr;
}

std::shared_ptr<Window> View::window() const {
  std::shared_ptr<View> root;
  // Climbs to the topmost ancestor. A tree whose root is not a Window has no window.
  for (auto s = superview(); s; s = s->superview()) root = s;
  if (root) return std::dynamic_pointer_cast<Window>(root);
  if (!dynamic_cast<const Window*>(this)) return nullptr;
  // For a window asking about itself. Locking the weak pointer answers null where shared_from_this
  // would throw, when no shared_ptr owns it.
  return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(weak_from_this().lock()));
}

// ---- coordinates ----

Point View::toSuperview(Point p) const {
  // The middle of the bounds lands on center_ and the transform works around it. With bounds (0,
  // 50, 100, 100), the point (50, 100) maps to the center, which is how a shifted origin scrolls
  // the content.
  Point d{p.x - (bounds_.x() + bounds_.width() / 2), p.y - (bounds_.y() + bounds_.height() / 2)};
  Point q = transform_.apply(d);
  return {center_.x + q.x, center_.y + q.y};
}

// Undoes toSuperview for scale and translation. With bounds of 100 by 50, center (60, 45) and
// scale 2, the point (100, 45) lies 40 right of the center, so 20 in own units, and gives (70,
// 25). A zero scale maps to the middle of that axis.
Point View::fromSuperview(Point p) const {
  Point d{p.x - center_.x - transform_.tx, p.y - center_.y - transform_.ty};
  double qx = transform_.a != 0 ? d.x / transform_.a : 0;
  double qy = transform_.d != 0 ? d.y / transform_.d : 0;
  return {bounds_.x() + bounds_.width() / 2 + qx, bounds_.y() + bounds_.height() / 2 + qy};
}

// Climbs to the root, then lets the target convert down from there; a null target leaves the point
// in root coordinates. The result has meaning only when both views share a root.
Point View::convertPointToView(Point point, const View* view) const {
  const View* v = this;
  // Owns the ancestor that v points to while the loop stands on it.
  std::shared_ptr<View> hold;
  while (auto s = v->superview()) {
    point = v->toSuperview(point);
    hold = s;
    v = hold.get();
  }
  return view ? view->convertPointFromView(point, nullptr) : point;
}

Point View::convertPointFromView(Point point, const View* view) const {
  if (view) point = view->convertPointToView(point, nullptr);
  // Collected from the nearest ancestor up, then walked backwards, because the conversion has to
  // start at the root.
  std::vector<std::shared_ptr<const View>> chain;
  for (auto s = superview(); s; s = s->superview()) chain.push_back(s);
  // From the root down: every ancestor below the root converts from its superview.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it == chain.rbegin()) continue;  // the root's own coordinates are the reference
    point = (*it)->fromSuperview(point);
  }
  // For a root view the chain is empty and the point is already in its coordinates.
  if (!chain.empty()) point = fromSuperview(point);
  return point;
}

// Converts two opposite corners. A negative scale may swap them, so the minimum and the absolute
// difference restore a proper origin and size.
Rect View::convertRectToView(Rect rect, const View* view) const {
  Point a = convertPointToView(rect.origin, view);
  Point b = convertPointToView({rect.maxX(), rect.maxY()}, view);
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect View::convertRectFromView(Rect rect, const View* view) const {
  Point a = convertPointFromView(rect.origin, view);
  Point b = convertPointFromView({rect.maxX(), rect.maxY()}, view);
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// ---- touches ----

std::shared_ptr<View> View::hitTest(Point point) {
  // A hidden, disabled or nearly transparent view also takes its whole subtree out of the search.
  if (hidden_ || !isUserInteractionEnabled() || alpha_ < 0.01) return nullptr;
  // Subviews are not asked about points outside this view, even where they stick out of it.
  if (!pointInside(point)) return nullptr;
  auto subs = subviewsInDrawingOrder();
  // Front to back, so the view drawn on top wins; this view answers only when no subview does.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->fromSuperview(point))) return hit;
  }
  return shared_from_this();
}

bool View::pointInside(Point point) const { return bounds_.contains(point); }

// The four touch methods pass the touch up until an override keeps it. The touch is unchanged on
// the way, its location still in window coordinates.
void View::touchesBegan(const Touch& touch) {
  if (auto s = superview()) s->touchesBegan(touch);
}
void View::touchesMoved(const Touch& touch) {
  if (auto s = superview()) s->touchesMoved(touch);
}
void View::touchesEnded(const Touch& touch) {
  if (auto s = superview()) s->touchesEnded(touch);
}
void View::touchesCancelled(const Touch& touch) {
  if (auto s = superview()) s->touchesCancelled(touch);
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  (void)recognizer;
  return true;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view, so adding it here takes it from the previous one. Adding it
  // twice to the same view changes nothing.
  if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizers_.push_back(recognizer);
  recognizer->setView(weak_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  if (it == recognizers_.end()) return;
  (*it)->setView({});
  recognizers_.erase(it);
}

// ---- sizing and layout ----

Size View::sizeThatFits(Size size) const {
  (void)size;
  // Without an override the present size is the answer, whatever is offered.
  return bounds_.size;
}

// Goes through setFrame with the old origin, so subviews are resized and observers told as for any
// other frame change.
void View::sizeToFit() {
  Size s = sizeThatFits(bounds_.size);
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

void View::setNeedsLayout() {
  // A view changing itself while it lays out does not ask for another pass.
  if (inLayout_) return;
  needsLayout_ = true;
  // One posted task serves any number of requests made before it runs.
  if (layoutPosted_) return;
  auto weak = weak_from_this();
  // A view not yet owned by a shared_ptr, as in its constructor, cannot be posted. The flag stays
  // set for a later layoutIfNeeded.
  if (weak.expired()) return;
  layoutPosted_ = true;
  RunLoop::main().post([weak] {
    if (auto v = weak.lock()) {
      // Cleared before the layout, so a request that arrives during it can post a new task.
      v->layoutPosted_ = false;
      v->layoutIfNeeded();
    }
  });
}

void View::layoutIfNeeded() {
  // Keeps the view alive should its own layout code drop the last reference.
  auto keep = weak_from_this().lock();
  if (needsLayout_) {
    needsLayout_ = false;
    runLayout();
  }
  // The view goes before its subviews, since its layout may set their frames. The copy allows
  // layout code to add and remove subviews, and the walk goes on even if this view itself was
  // clean.
  auto subs = subviews_;
  for (auto& s : subs) s->layoutIfNeeded();
}

void View::runLayout() {
  ++layoutPasses_;
  auto vc = viewController_.lock();
  // Covers the controller's two callbacks as well, so changes they make to this view do not ask
  // for another pass.
  inLayout_ = true;
  if (vc) vc->viewWillLayoutSubviews();
  layoutSubviews();
  if (vc) vc->viewDidLayoutSubviews();
  inLayout_ = false;
}

// Null and repeated constraints are ignored. Storing one does not ask for layout.
void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  if (constraint && std::find(constraints_.begin(), constraints_.end(), constraint) == constraints_.end())
    constraints_.push_back(constraint);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  constraints_.erase(std::remove(constraints_.begin(), constraints_.end(), constraint), constraints_.end());
}

// ---- responder ----

std::shared_ptr<View> View::currentFirstResponder() { return firstResponder().view.lock(); }

// Sets the reference without questions or callbacks; becomeFirstResponder and resign supply those
// around it.
void View::setCurrentFirstResponder(const std::shared_ptr<View>& view) { firstResponder().view = view; }

bool View::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool View::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto self = shared_from_this();
  // Asked before the current responder resigns, so a refusal leaves the focus where it was.
  if (!canBecomeFirstResponder()) return false;
  if (auto current = currentFirstResponder()) {
    // Between two keyboard users the keyboard stays up.
    Keyboard::shared().setSwitching(usesKeyboard() && current->usesKeyboard());
    bool resigned = current->resign(false);
    // Reset before the result is looked at, so a refused resignation does not leave the keyboard
    // in switching mode.
    Keyboard::shared().setSwitching(false);
    if (!resigned) return false;
    // A resigning responder's delegate may have moved the focus elsewhere meanwhile.
    if (currentFirstResponder()) return false;
  }
  // Set before the callback, which then finds this view focused.
  setCurrentFirstResponder(self);
  didBecomeFirstResponder();
  return true;
}

bool View::resignFirstResponder() { return resign(false); }

bool View::resign(bool force) {
  if (!isFirstResponder()) return true;
  auto self = shared_from_this();
  // The question is put even when forced, but the answer is then overruled.
  if (!canResignFirstResponder() && !force) return false;
  // Answering the question may itself have moved the focus; the callbacks have then run already
  // and must not run twice.
  if (!isFirstResponder()) return true;
  // Cleared first, so didResignFirstResponder sees no responder and may give the focus to another
  // view.
  setCurrentFirstResponder(nullptr);
  didResignFirstResponder();
  return true;
}

// True also when the focus is empty or outside this subtree, as there is nothing to end.
bool View::endEditing(bool force) {
  auto fr = currentFirstResponder();
  if (!fr || !(fr.get() == this || fr->isDescendantOfView(this))) return true;
  return fr->resign(force);
}

// ---- accessibility ----

std::string View::accessibilityLabel() const { return accessibilityLabel_.value_or(""); }

bool View::isAccessibilityElement() const { return isAccessibilityElement_.value_or(false); }

// ---- layout files and dumps ----

void View::applyLayoutProperties(const nlohmann::json& node, const LayoutContext& context) {
  using C = LayoutContext;
  // Each property is set through an optional reading of its key, so one that yields no value keeps
  // its present setting.
  if (auto r = C::rect(node, "frame")) setFrame(*r);
  if (auto v = C::boolean(node, "hidden")) setHidden(*v);
  if (auto v = C::number(node, "alpha")) setAlpha(*v);
  if (auto v = C::color(node, "backgroundColor")) setBackgroundColor(*v);
  if (auto v = C::color(node, "tintColor")) setTintColor(*v);
  if (auto v = C::number(node, "tag")) setTag(static_cast<std::int64_t>(*v));
  if (auto v = C::boolean(node, "clipsToBounds")) setClipsToBounds(*v);
  if (auto v = C::boolean(node, "userInteractionEnabled")) setUserInteractionEnabled(*v);
  if (auto v = C::boolean(node, "opaque")) setOpaque(*v);
  if (auto v = C::number(node, "contentMode")) setContentMode(static_cast<ContentMode>(static_cast<int>(*v)));
  if (auto v = C::number(node, "cornerRadius")) layer_.cornerRadius = *v;
  if (auto v = C::number(node, "borderWidth")) layer_.borderWidth = *v;
  if (auto v = C::color(node, "borderColor")) layer_.borderColor = *v;
  if (auto v = C::string(node, "accessibilityLabel")) setAccessibilityLabel(*v);
  if (auto v = C::string(node, "accessibilityHint")) setAccessibilityHint(*v);
  if (auto v = C::string(node, "accessibilityIdentifier")) setAccessibilityIdentifier(*v);
  if (auto v = C::boolean(node, "isAccessibilityElement")) setIsAccessibilityElement(*v);
  if (auto it = node.find("autoresizingMask"); it != node.end() && it->is_array()) {
    static const std::pair<const char*, AutoresizingMask> kNames[] = {
        {"flexibleLeftMargin", kAutoresizingFlexibleLeftMargin}, {"flexibleWidth", kAutoresizingFlexibleWidth},
        {"flexibleRightMargin", kAutoresizingFlexibleRightMargin}, {"flexibleTopMargin", kAutoresizingFlexibleTopMargin},
        {"flexibleHeight", kAutoresizingFlexibleHeight}, {"flexibleBottomMargin", kAutoresizingFlexibleBottomMargin}};
    // The array replaces the whole mask, and an empty one clears it. An unknown or non-string
    // entry is warned about and skipped while the others still count.
    AutoresizingMask mask = kAutoresizingNone;
    for (const auto& name : *it) {
      const auto known = std::find_if(std::begin(kNames), std::end(kNames),
                                      [&](const auto& n) { return name.is_string() && name.get<std::string>() == n.first; });
      if (known == std::end(kNames)) {
        context.warn("unknown autoresizing part " + name.dump());
        continue;
      }
      mask |= known->second;
    }
    setAutoresizingMask(mask);
  }
}

void View::describeAttributes(std::vector<std::string>& out) const {
  // Zero is left out of dumps as the unset tag.
  if (tag_ != 0) out.push_back("tag=" + std::to_string(tag_));
}

// ---- animations ----

void View::noteAnimatedChange() {
  if (!tAnimated) return;
  auto weak = weak_from_this();
  if (weak.expired()) return;
  // Setters call this before they change anything. A view changed several times is listed several
  // times, which does not alter the outcome.
  tAnimated->push_back({weak, window() != nullptr});
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  animateWithDuration(duration, 0, kAnimationOptionNone, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions options,
                               const std::function<void()>& animations, std::function<void(bool)> completion) {
  (void)options;
  std::vector<AnimatedView> touched;
  // Blocks may nest: the inner one collects into its own list, then puts the outer list back.
  auto* outer = tAnimated;
  tAnimated = &touched;
  if (animations) animations();
  tAnimated = outer;
  // The outer completion thus also depends on the views changed by inner blocks.
  if (outer) outer->insert(outer->end(), touched.begin(), touched.end());
  if (!completion) return;
  // The new values are in place already; only the completion waits. A negative delay or duration
  // counts as zero, and the window check is made when the timer fires, not now.
  RunLoop::main().schedule(
      std::max(0.0, delay) + std::max(0.0, duration),
      [touched = std::move(touched), completion = std::move(completion)] { completion(finishedFor(touched)); });
}

void View::transitionWithView(const std::shared_ptr<View>& view, double duration, AnimationOptions options,
                              const std::function<void()>& animations, std::function<void(bool)> completion) {
  if (!view) return;
  char buf[48];
  std::snprintf(buf, sizeof buf, " %g", duration);
  // Logs the name and duration, such as "cross-dissolve 0.3" for transition 5 and a duration of
  // 0.3.
  view->transitionLog_.push_back(transitionName(options) + buf);
  // The outcome depends on this view alone. Changes made in the block are recorded only for an
  // enclosing animation, if there is one.
  std::vector<AnimatedView> touched{{view, view->window() != nullptr}};
  if (animations) animations();
  if (!completion) return;
  RunLoop::main().schedule(std::max(0.0, duration), [touched = std::move(touched), completion = std::move(completion)] {
    completion(finishedFor(touched));
  });
}

void View::transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                              AnimationOptions options, std::function<void(bool)> completion) {
  if (!from || !to) return;
  auto parent = from->superview();
  // The parent stays in place while from leaves the window, so it can tell whether the transition
  // finished. Without a parent nothing is swapped, but the log entry and the completion still
  // come.
  std::shared_ptr<View> logged = parent ? parent : to;
  transitionWithView(
      logged, duration, options,
      [&] {
        if (parent) {
          // Inserting before removing gives to the place of from: A, from, B becomes A, from, to,
          // B and then A, to, B.
          parent->insertSubviewAboveSubview(to, from);
          from->removeFromSuperview();
        }
      },
      std::move(completion));
}

}  // namespace quor::platform
