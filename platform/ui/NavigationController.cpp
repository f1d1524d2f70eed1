/*
 * Keeps a stack of screens in step with the bar's items and with the one screen view held in the
 * content view. Each stack change follows the same path: the stack and parent links are updated,
 * syncBarItems hands the new items to the bar, and, when the top screen differs, transition swaps
 * the views and pairs the appearance calls. The layout half starts from the container view, whose
 * layout pass calls back into layoutContainer. The controller must be owned by a shared_ptr before
 * its stack is changed or its view loaded, because those paths call shared_from_this.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace quor::platform {

namespace {

// The container's own view: lays out the bar and the top screen.
class NavigationContainerView : public View {
 public:
  NavigationContainerView(Rect frame, std::weak_ptr<NavigationController> owner)
      : View(frame), owner_(std::move(owner)) {}
  std::string className() const override { return "NavigationContainerView"; }
  void layoutSubviews() override {
    if (auto nav = owner_.lock()) nav->layoutContainer();
  }

 private:
  // Weak, because the controller holds this view through setView; a strong pointer back would keep
  // both alive for ever.
  std::weak_ptr<NavigationController> owner_;
};

}  // namespace

NavigationController::NavigationController(BarFactory navigationBarClass)
    : barFactory_(std::move(navigationBarClass)) {}

// The root is set after make_shared and not in a constructor, since setViewControllers needs
// shared_from_this. A null root gives an empty stack.
std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    const std::shared_ptr<ViewController>& root) {
  auto nav = std::make_shared<NavigationController>();
  if (root) nav->setViewControllers({root});
  return nav;
}

// Made on first use. A factory that is missing or returns null falls back to the standard bar, and
// the new bar at once gets the items of screens pushed before it existed.
std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = barFactory_ ? barFactory_() : nullptr;
    if (!bar_) bar_ = std::make_shared<NavigationBar>();
    syncBarItems();
  }
  return bar_;
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto p = presentedViewController()) return p;
  return topViewController();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  (void)animated;
  barHidden_ = hidden;
  navigationBar()->setHidden(hidden);
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

// The container's view is set before the top screen's view is asked for, so code run by that load
// finds the container already loaded. Screens below the top are left unloaded.
void NavigationController::loadView() {
  auto frame = Screen::mainScreen().bounds();
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  auto view = std::make_shared<NavigationContainerView>(frame, self);
  content_ = std::make_shared<View>(frame);
  content_->setLayoutName("content");
  view->addSubview(content_);
  view->addSubview(navigationBar());
  setView(view);
  if (auto top = topViewController()) content_->addSubview(top->view());
  view->setNeedsLayout();
}

// With bounds of 320 by 480 and a bar 44 high, the content gets y 44 and height 436; with the bar
// hidden it gets the full 480. The height stops at 0 when the bar is taller than the container.
void NavigationController::layoutContainer() {
  auto v = viewIfLoaded();
  if (!v || !content_) return;
  Rect b = v->bounds();
  auto bar = navigationBar();
  double top = 0;
  if (!barHidden_) {
    Size s = bar->sizeThatFits({b.width(), 44});
    bar->setFrame(Rect(0, 0, b.width(), s.height));
    top = bar->frame().maxY();
  }
  content_->setFrame(Rect(0, top, b.width(), std::max(0.0, b.height() - top)));
  if (auto t = topViewController(); t && t->isViewLoaded()) {
    auto tv = t->view();
    // The content view is already offset below the bar, so the screen starts at 0,0. A top view
    // that sits elsewhere keeps its frame.
    if (tv->superview() == content_) tv->setFrame(Rect(0, 0, content_->bounds().width(), content_->bounds().height()));
  }
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  if (auto t = topViewController()) return {t};
  return {};
}

// Items go in stack order, so the top screen's item is last. Without a bar there is nothing to do,
// as navigationBar() syncs when it makes one.
void NavigationController::syncBarItems() {
  if (!bar_) return;
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& vc : stack_) items.push_back(vc->navigationItem());
  bar_->setItems(items);
}

void NavigationController::relayout() {
  if (!bar_) return;
  bar_->setNeedsLayout();
  if (auto v = viewIfLoaded()) {
    v->setNeedsLayout();
    // Lays out now and not at the next pass, so the frames are in place before transition calls
    // runTransition.
    v->layoutIfNeeded();
  }
}

// Runs in two halves: before runTransition the delegate is told, the new view is loaded, added and
// laid out, and the appearance calls begin; the closure then removes the old view and ends them.
// The old view stays in place until that closure runs.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> removed,
                                      std::function<void()> completion) {
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  // Read once and captured, so the closing appearance calls follow the same answer as the opening
  // ones even if visibility changes in between.
  bool visible = isVisible();
  if (to) {
    if (auto d = delegate()) d->navigationControllerWillShowViewController(*this, *to, animated);
  }
  if (isViewLoaded() && to) {
    auto tv = to->view();  // loads the screen (viewDidLoad) before anyone is told
    if (visible && from && from != to) from->beginAppearanceTransition(false, animated);
    if (tv->superview() != content_) content_->addSubview(tv);
    if (visible) to->beginAppearanceTransition(true, animated);
    tv->setNeedsLayout();
  }
  relayout();
  runTransition(animated,
                [self, from, to, animated, visible, removed = std::move(removed), completion = std::move(completion)] {
                  if (from && from != to) {
                    if (auto fv = from->viewIfLoaded(); fv && fv->superview() == self->content_)
                      fv->removeFromSuperview();
                    if (visible) from->endAppearanceTransition();
                  }
                  if (to && visible) to->endAppearanceTransition();
                  // A removed screen keeps its parent until this point, and one that is back in
                  // the stack by now keeps it for good.
                  for (auto& r : removed)
                    if (std::find(self->stack_.begin(), self->stack_.end(), r) == self->stack_.end()) r->clearParent();
                  if (to) {
                    if (auto d = self->delegate()) d->navigationControllerDidShowViewController(*self, *to, animated);
                  }
                  if (completion) {
                    if (animated)
                      completion();
                    else
                      DispatchQueue::main().async(completion);
                  }
                });
}

// Nulls, the controller itself and repeats are dropped, the first place winning: {A, null, B, A}
// becomes {A, B}.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  finishPendingTransitions();
  std::vector<std::shared_ptr<ViewController>> list;
  for (auto& c : controllers)
    if (c && c.get() != this && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  auto oldTop = topViewController();
  std::vector<std::shared_ptr<ViewController>> removed;
  for (auto& old : stack_)
    if (std::find(list.begin(), list.end(), old) == list.end()) removed.push_back(old);
  stack_ = list;
  auto self = shared_from_this();
  for (auto& c : stack_) {
    // Only newcomers are moved to this parent; screens that stay in the stack keep their link
    // untouched.
    if (c->parentViewController().get() != this) {
      c->removeFromParentViewController();
      c->setParent(self);
    }
  }
  syncBarItems();
  auto newTop = topViewController();
  if (newTop != oldTop) {
    transition(oldTop, newTop, animated, removed);
  } else {
    // The top did not change, as when {A, B, C} becomes {A, C}: B leaves with no appearance or
    // delegate calls.
    for (auto& r : removed) {
      if (auto rv = r->viewIfLoaded(); rv && rv->superview() == content_) rv->removeFromSuperview();
      r->clearParent();
    }
    relayout();
  }
}

// A refused push leaves the stack alone yet still queues the completion, so a caller waiting on it
// is not left hanging.
void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                              std::function<void()> completion) {
  if (!controller || controller.get() == this || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
    if (completion) DispatchQueue::main().async(std::move(completion));
    return;
  }
  finishPendingTransitions();
  auto from = topViewController();
  // Leaves any earlier parent first, so the screen does not belong to two containers at once.
  controller->removeFromParentViewController();
  stack_.push_back(controller);
  controller->setParent(shared_from_this());
  syncBarItems();
  transition(from, controller, animated, {}, std::move(completion));
}

// The root cannot be popped: with fewer than two screens the answer is null and nothing changes.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return nullptr;
  finishPendingTransitions();
  auto from = stack_.back();
  stack_.pop_back();
  syncBarItems();
  transition(from, topViewController(), animated, {from});
  return from;
}

// From {A, B, C, D} back to B, the answer is {C, D} and the transition runs from D to B, so C gets
// no appearance calls. A screen that is already on top, or not in the stack, gives an empty
// answer.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end() || controller == topViewController()) return {};
  finishPendingTransitions();
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  syncBarItems();
  transition(from, controller, animated, popped);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

}  // namespace quor::platform
