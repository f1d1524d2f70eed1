#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace quor::platform {

Window::Window() : View(Screen::mainScreen().bounds()) {}
Window::Window(Rect frame) : View(frame) {}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  if (controller == root_) return;
  auto old = root_;
  root_ = controller;
  if (visible_ && old) old->beginAppearanceTransition(false, false);
  if (old) {
    if (auto ov = old->viewIfLoaded(); ov && ov->superview().get() == this) ov->removeFromSuperview();
  }
  if (controller) {
    auto v = controller->view();
    v->setFrame(bounds());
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

std::shared_ptr<View> Window::sendTouch(Point point, int tapCount, double duration) {
  auto self = shared_from_this();
  auto hit = hitTest(point);
  if (!hit) return nullptr;
  Touch touch;
  touch.windowLocation = point;
  touch.view = hit;
  touch.tapCount = tapCount;
  touch.duration = duration;

  // Recognisers of the hit view first, then of its ancestors.
  std::vector<std::shared_ptr<GestureRecognizer>> offered;
  for (auto v = hit; v; v = v->superview()) {
    for (auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      auto d = r->delegate();
      if (d && !d->gestureRecognizerShouldReceiveTouch(*r, touch)) continue;
      r->touchBegan(touch);
      offered.push_back(r);
    }
  }

  touch.phase = Touch::Phase::Began;
  hit->touchesBegan(touch);

  std::vector<std::shared_ptr<GestureRecognizer>> recognized;
  for (auto& r : offered) {
    if (!r->matchesTouch(touch)) {
      r->fail();
      continue;
    }
    bool may = hit->gestureRecognizerShouldBegin(*r);
    if (may) {
      if (auto d = r->delegate()) may = d->gestureRecognizerShouldBegin(*r);
    }
    if (may) {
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
  for (auto& r : recognized) r->recognize();
  bool cancel = std::any_of(recognized.begin(), recognized.end(), [](auto& r) { return r->cancelsTouchesInView(); });
  touch.phase = cancel ? Touch::Phase::Cancelled : Touch::Phase::Ended;
  if (cancel)
    hit->touchesCancelled(touch);
  else
    hit->touchesEnded(touch);
  return hit;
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
