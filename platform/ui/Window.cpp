/*
 * Turns a finger's down, moves and lift into recogniser steps, view touches and scroll view drags,
 * and swaps the root controller's view in and out with its appearance calls. touchDown hit-tests,
 * offers the touch to recognisers and stores it in active_, which touchMoved, the long press
 * timers and touchUp then share. A recogniser or a scroll view may take the touch from the hit
 * view on the way, and touchUp chooses the ending from the flags this leaves. sendTouch is a down
 * and an up with no move between; sendDrag leaves active_ alone and talks to the hit view
 * directly.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace quor::platform {

Window::Window() : View(Screen::mainScreen().bounds()) {}
Window::Window(Rect frame) : View(frame) {}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  if (controller == root_) return;
  auto old = root_;
  root_ = controller;
  // The old root is told before its view leaves the tree, and both roots get their end calls only
  // after the new view has been laid out.
  if (visible_ && old) old->beginAppearanceTransition(false, false);
  if (old) {
    // viewIfLoaded avoids loading a view just to remove it, and a view that has since moved to
    // another parent is left there.
    if (auto ov = old->viewIfLoaded(); ov && ov->superview().get() == this) ov->removeFromSuperview();
  }
  if (controller) {
    auto v = controller->view();
    v->setFrame(bounds());
    // Index 0 puts the root's view beneath any other subviews of the window.
    insertSubviewAtIndex(v, 0);
    if (visible_) controller->beginAppearanceTransition(true, false);
    v->setNeedsLayout();
    v->layoutIfNeeded();
  }
  if (visible_ && old) old->endAppearanceTransition();
  if (visible_ && controller) controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  // A second call still makes the window key but does not repeat the root's appearance calls. A
  // root set before the window was visible gets them below.
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->view()->layoutIfNeeded();
    root_->endAppearanceTransition();
  }
}

void Window::makeKeyWindow() {
  Application::sharedApplication().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow().get() == this; }

// Shared ownership lets touchMoved and touchUp keep the record while a callback clears active_,
// and lets the timers hold it weakly.
struct Window::ActiveTouch {
  Touch touch;
  std::shared_ptr<View> hit;
  std::vector<std::shared_ptr<GestureRecognizer>> offered;
  Point down;
  bool moved = false;
  bool cancelled = false;
  std::shared_ptr<ScrollView> scroller;
  // A continuous recogniser (long press, pan) has begun and took the touch from the view.
  bool takenByRecognizer = false;
  // Set once the search for a scroll view has been made, whatever it found, so later moves do not
  // search again.
  bool handedOver = false;
  // The last two finger positions with their clock times, for the speed at the release.
  Point last, previous;
  double lastTime = 0, previousTime = 0;
};

std::shared_ptr<View> Window::sendTouch(Point point, int tapCount, double duration) {
  auto hit = touchDown(point, tapCount, duration);
  if (hit) touchUp();
  return hit;
}

std::shared_ptr<View> Window::touchDown(Point point, int tapCount, double duration) {
  auto self = shared_from_this();
  // The window follows one finger, so a touch still in progress is lifted, with all its endings,
  // before a new one starts.
  if (active_) touchUp();
  auto hit = hitTest(point);
  if (!hit) return nullptr;
  auto active = std::make_shared<ActiveTouch>();
  active->hit = hit;
  active->down = active->last = active->previous = point;
  active->lastTime = active->previousTime = Clock::current().monotonicTime();
  Touch& touch = active->touch;
  touch.windowLocation = point;
  touch.view = hit;
  touch.tapCount = tapCount;
  touch.duration = duration;

  // Recognisers of the hit view first, then of its ancestors.
  for (auto v = hit; v; v = v->superview()) {
    for (auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      auto d = r->delegate();
      // A recogniser whose delegate refuses is left out of `offered` and hears nothing more of
      // this touch.
      if (d && !d->gestureRecognizerShouldReceiveTouch(*r, touch)) continue;
      r->touchBegan(touch);
      if (auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(r)) pan->startAt(touch);
      active->offered.push_back(r);
    }
  }
  // Stored before the view hears of it, so a touches-began handler can already lift the finger.
  // The timers set below then find a different active_ and do nothing.
  active_ = active;
  touch.phase = Touch::Phase::Began;
  hit->touchesBegan(touch);
  scheduleLongPresses(active);
  return hit;
}

// ---- continuous recognisers (long press, pan) in a touch sequence

void Window::scheduleLongPresses(const std::shared_ptr<ActiveTouch>& active) {
  std::weak_ptr<Window> weakWindow = std::static_pointer_cast<Window>(shared_from_this());
  std::weak_ptr<ActiveTouch> weakActive = active;
  for (auto& r : active->offered) {
    auto press = std::dynamic_pointer_cast<LongPressGestureRecognizer>(r);
    if (!press) continue;
    std::weak_ptr<GestureRecognizer> weakPress = press;
    // The timer is not cancelled at the lift; it compares records instead. With a 0.5 s press, a
    // finger lifted at 0.2 s and put down again at 0.3 s is a new record, so the first timer does
    // nothing and the second runs at 0.8 s.
    DispatchQueue::main().after(press->minimumPressDuration(), [weakWindow, weakActive, weakPress] {
      auto window = weakWindow.lock();
      auto touch = weakActive.lock();
      auto recognizer = weakPress.lock();
      // Only while the same finger still rests down and nothing else took it.
      if (!window || !touch || !recognizer || window->active_ != touch) return;
      if (recognizer->state() != GestureRecognizer::State::Possible || touch->scroller) return;
      window->beginContinuous(*touch, recognizer);
    });
  }
}

bool Window::mayBeginContinuous(ActiveTouch& active, const std::shared_ptr<GestureRecognizer>& r) {
  bool may = active.hit->gestureRecognizerShouldBegin(*r);
  if (may) {
    if (auto d = r->delegate()) may = d->gestureRecognizerShouldBegin(*r);
  }
  if (!may) return false;
  // Each recogniser that has already begun must be able to share the touch with this one; a yes
  // from either delegate of the pair is enough.
  for (auto& other : active.offered) {
    if (other == r || !other->hasBegun()) continue;
    auto d1 = r->delegate();
    auto d2 = other->delegate();
    bool together = (d1 && d1->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*r, *other)) ||
                    (d2 && d2->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*other, *r));
    if (!together) return false;
  }
  return true;
}

void Window::beginContinuous(ActiveTouch& active, const std::shared_ptr<GestureRecognizer>& r) {
  auto self = shared_from_this();
  if (!mayBeginContinuous(active, r)) {
    r->fail();
    return;
  }
  r->begin();
  // A recogniser that does not cancel touches leaves the view and the scroll views in play. The
  // separate `cancelled` flag keeps the view from hearing touches-cancelled twice.
  if (r->cancelsTouchesInView() && !active.takenByRecognizer) {
    active.takenByRecognizer = true;
    if (!active.cancelled) {
      active.cancelled = true;
      Touch cancelled = active.touch;
      cancelled.phase = Touch::Phase::Cancelled;
      active.hit->touchesCancelled(cancelled);
    }
  }
}

void Window::touchMoved(Point point) {
  auto active = active_;
  if (!active) return;
  auto self = shared_from_this();
  double now = Clock::current().monotonicTime();
  active->previous = active->last;
  active->previousTime = active->lastTime;
  active->last = point;
  active->lastTime = now;
  Touch& touch = active->touch;
  touch.windowLocation = point;
  touch.phase = Touch::Phase::Moved;
  double dx = point.x - active->down.x, dy = point.y - active->down.y;
  // Gathered before any pan begins below, so a pan that begins in this move reports changed from
  // the next move on.
  std::vector<std::shared_ptr<GestureRecognizer>> following;
  for (auto& r : active->offered) {
    r->touchMovedTo(touch);
    if (r->isContinuous() && r->hasBegun()) following.push_back(r);
  }
  // The distance is a straight line from the down point: 3 across and 4 down count as 5. `moved`
  // stays set even if the finger comes back.
  if (!active->moved && std::hypot(dx, dy) >= kScrollViewDragThreshold) {
    active->moved = true;
    // Taps and presses that have not begun do not survive a move; pans begin here.
    auto offered = active->offered;
    for (auto& r : offered) {
      if (r->hasBegun()) continue;
      if (std::dynamic_pointer_cast<PanGestureRecognizer>(r) && r->state() == GestureRecognizer::State::Possible) {
        beginContinuous(*active, r);
      } else {
        r->fail();
      }
    }
  }
  for (auto& r : following) {
    if (r->hasBegun()) r->change();
  }
  if (active->takenByRecognizer) return;
  if (active->moved && !active->scroller && !active->cancelled && !active->handedOver) {
    active->handedOver = true;
    // The larger movement picks the axis and a tie goes to horizontal: 8 across and 8 down gives
    // axis 0.
    int axis = std::fabs(dx) >= std::fabs(dy) ? 0 : 1;
    for (auto v = active->hit; v; v = v->superview()) {
      auto scroller = std::dynamic_pointer_cast<ScrollView>(v);
      if (!scroller || !scroller->isUserInteractionEnabled() || !scroller->isScrollEnabled() ||
          !scroller->canScrollAlongAxis(axis))
        continue;
      if (v != active->hit) {
        // A refusal ends the search, so an outer scroll view does not get the drag in place of the
        // inner one.
        if (!scroller->canCancelContentTouches() || !scroller->touchesShouldCancelInContentView(*active->hit)) break;
        active->cancelled = true;
        touch.phase = Touch::Phase::Cancelled;
        active->hit->touchesCancelled(touch);
      }
      active->scroller = scroller;
      // The drag starts at the down point and dragTo below passes the current one, so the travel
      // up to the threshold is part of the drag.
      scroller->beginDragging(active->down);
      break;
    }
  }
  if (active->scroller) {
    active->scroller->dragTo(point);
  } else if (!active->cancelled) {
    touch.phase = Touch::Phase::Moved;
    active->hit->touchesMoved(touch);
  }
}

void Window::touchUp() {
  auto active = active_;
  if (!active) return;
  // Cleared before any callback runs, so a handler may put down a new finger and pending long
  // presses find their touch gone.
  active_.reset();
  auto self = shared_from_this();
  bool continued = false;
  for (auto& r : active->offered) {
    if (!r->isContinuous() || !r->hasBegun()) continue;
    continued = true;
    r->end();
  }
  if (active->takenByRecognizer) return;
  if (active->scroller) {
    Point velocity;
    double dt = active->lastTime - active->previousTime;
    double rested = Clock::current().monotonicTime() - active->lastTime;
    // Speed comes from the last move alone: 12 points in 0.02 s is 600 points a second. Two
    // samples at the same time would divide by zero, so they give no speed.
    if (dt > 0 && rested < 0.1)
      velocity = {(active->last.x - active->previous.x) / dt, (active->last.y - active->previous.y) / dt};
    active->scroller->endDragging(velocity);
    return;
  }
  if (active->cancelled) return;
  // A continuous recogniser that left the touch with the view still rules out a tap, even if the
  // finger did not move.
  if (active->moved || continued) {
    active->touch.phase = Touch::Phase::Ended;
    active->hit->touchesEnded(active->touch);
    return;
  }
  endAsTap(*active);
}

void Window::endAsTap(ActiveTouch& active) {
  auto& hit = active.hit;
  Touch& touch = active.touch;
  std::vector<std::shared_ptr<GestureRecognizer>> recognized;
  for (auto& r : active.offered) {
    if (r->state() != GestureRecognizer::State::Possible) continue;
    if (!r->matchesTouch(touch)) {
      r->fail();
      continue;
    }
    bool may = hit->gestureRecognizerShouldBegin(*r);
    if (may) {
      if (auto d = r->delegate()) may = d->gestureRecognizerShouldBegin(*r);
    }
    if (may) {
      // Earlier entries win: the hit view's recognisers come before its ancestors' in `offered`,
      // so a later one must be able to share with each already accepted.
      for (auto& winner : recognized) {
        auto d1 = r->delegate();
        auto d2 = winner->delegate();
        bool together = (d1 && d1->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*r, *winner)) ||
                        (d2 && d2->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*winner, *r));
        if (!together) {
          may = false;
          break;
        }
      }
    }
    if (!may) {
      r->fail();
      continue;
    }
    recognized.push_back(r);
  }
  // Actions run only after all the choices are made, so none of them can change which recognisers
  // win.
  for (auto& r : recognized) r->recognize();
  bool cancel = std::any_of(recognized.begin(), recognized.end(), [](auto& r) { return r->cancelsTouchesInView(); });
  touch.phase = cancel ? Touch::Phase::Cancelled : Touch::Phase::Ended;
  if (cancel)
    hit->touchesCancelled(touch);
  else
    hit->touchesEnded(touch);
}

std::shared_ptr<View> Window::sendDrag(Point from, Point to, int steps) {
  auto self = shared_from_this();
  auto hit = hitTest(from);
  if (!hit) return nullptr;
  Touch touch;
  touch.windowLocation = from;
  touch.view = hit;
  touch.phase = Touch::Phase::Began;
  hit->touchesBegan(touch);
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    // The fraction runs from 1/steps to 1, so the last move is exactly at `to`: 0 to 100 in 4
    // steps gives 25, 50, 75 and 100.
    double t = static_cast<double>(i) / steps;
    touch.windowLocation = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    touch.phase = Touch::Phase::Moved;
    hit->touchesMoved(touch);
  }
  touch.phase = Touch::Phase::Ended;
  hit->touchesEnded(touch);
  return hit;
}

}  // namespace quor::platform
