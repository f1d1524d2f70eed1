/*
 * Loads a screen's view on first use, links screens as parent and child, and shows one screen over
 * another. Presenting and dismissing first finish whatever is still animating, then run the begin
 * half of the appearance change and hand the end half to runTransition. That end half runs at
 * once, or waits in a list shared by all screens until the main run loop's timer or
 * finishPendingTransitions runs it.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TypeName.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace quor::platform {

namespace {

// The task id is kept so that finishing early can cancel the timer.
struct PendingTransition {
  RunLoop::TaskId task = 0;
  std::function<void()> finish;
};

struct Pending {
  std::vector<std::shared_ptr<PendingTransition>> list;
};

// Allocated once and not deleted, so the list still exists for code that runs during static
// destruction. The reset hook drops waiting transitions without running their finish.
Pending& pending() {
  static Pending* p = [] {
    auto* made = new Pending;
    registerResetHook("View controller transitions", [made] { made->list.clear(); });
    return made;
  }();
  return *p;
}

// Takes the entry off the list and empties its finish before calling it. The finish may then start
// or drain transitions without meeting this entry again, and a second call for the same entry does
// nothing.
void runPending(const std::shared_ptr<PendingTransition>& t) {
  auto& list = pending().list;
  list.erase(std::remove(list.begin(), list.end(), t), list.end());
  auto finish = std::move(t->finish);
  t->finish = nullptr;
  if (finish) finish();
}

}  // namespace

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
  // Others may still hold the view after this screen is gone, so its link back is cleared.
  if (view_) view_->viewController_.reset();
}

// typeid(*this) gives the most derived class, so a subclass created without a nib name looks for a
// layout named after itself.
std::string ViewController::className() const { return TypeName::of(typeid(*this)); }

std::string ViewController::nibName() const { return nibName_.empty() ? className() : nibName_; }

// While loadingView_ is set, a nested call from loadView returns view_ as it stands, possibly
// null, instead of loading again. The flag is cleared before viewDidLoad, which can therefore use
// view() normally. After setView(nullptr) the next call loads afresh and calls viewDidLoad again.
std::shared_ptr<View> ViewController::view() {
  if (!view_ && !loadingView_) {
    auto self = weak_from_this().lock();
    loadingView_ = true;
    loadView();
    if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().bounds());
    view_->setViewController(self);
    loadingView_ = false;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_) view_->viewController_.reset();
  view_ = std::move(view);
  if (view_) view_->setViewController(weak_from_this().lock());
}

void ViewController::loadView() {
  auto self = weak_from_this().lock();
  if (!self) return;
  // Without a layout, or with one that has no views, view_ stays null and view() supplies the
  // plain view.
  if (auto loaded = LayoutLoader::loadLayout(nibName(), self); loaded && !loaded->topLevelViews.empty()) {
    view_ = loaded->topLevelViews.front();
  }
}

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  // An item not made yet needs no update, because navigationItem() creates it from title_.
  if (navigationItem_) navigationItem_->setTitle(title_);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

// The search starts at the parent, so a navigation controller asked for its own gets an outer one
// or null, not itself.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  return nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (std::find(children_.begin(), children_.end(), child) != children_.end()) return;
  // Leaving the old parent first keeps the child in one parent's list at a time.
  child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last strong reference. Without this one the erase could destroy
  // the object before parent_ is reset.
  auto self = shared_from_this();
  auto& c = parent->children_;
  c.erase(std::remove(c.begin(), c.end(), self), c.end());
  parent_.reset();
}

// Presentation links are kept on the top of the parent chain, so a child and its containers share
// one presented screen.
std::shared_ptr<ViewController> ViewController::outermost() {
  auto vc = shared_from_this();
  while (auto p = vc->parentViewController()) vc = p;
  return vc;
}

// Checks this screen first and then each parent, so a child inside a presented container finds the
// container's presenter.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  for (auto vc = std::const_pointer_cast<ViewController>(shared_from_this()); vc; vc = vc->parentViewController())
    if (auto p = vc->presenting_.lock()) return p;
  return nullptr;
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
  // The full mask is 2 + 4 + 8 + 16 = 30. Without upside-down portrait (4) it is 26.
  return Device::isPad() ? kInterfaceOrientationMaskAll
                         : kInterfaceOrientationMaskAll & ~kInterfaceOrientationMaskPortraitUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
  return orientation == InterfaceOrientation::Portrait;
}

// ---- appearance ----

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // A callback may release the last outside reference, so the screen holds itself until the
  // children have been told.
  auto keep = weak_from_this().lock();
  if (appearing) {
    // A repeated begin in the same direction is ignored, for the children too. A begin in the
    // opposite direction is accepted halfway, so viewWillDisappear can follow viewWillAppear with
    // no viewDidAppear between them.
    if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
    loadViewIfNeeded();
    appearance_ = Appearance::Appearing;
    // Remembered because endAppearanceTransition takes no argument but must pass the same value
    // on.
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
    appearance_ = Appearance::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // appearanceChildren() returns a copy, so a callback may add or remove children during the loop.
  for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    // An end without a begin stops here and does not reach the children.
    return;
  }
  for (auto& child : appearanceChildren()) child->endAppearanceTransition();
}

// Without animation the finish has already run when this returns, so callers must complete the
// begin half before calling.
void ViewController::runTransition(bool animated, std::function<void()> finish) {
  if (!animated) {
    finish();
    return;
  }
  auto t = std::make_shared<PendingTransition>();
  t->finish = std::move(finish);
  pending().list.push_back(t);
  t->task = RunLoop::main().schedule(kTransitionDuration, [t] { runPending(t); });
}

void ViewController::finishPendingTransitions() {
  // The list is read again on each pass because a finish may add a transition, which is then run
  // as well.
  while (!pending().list.empty()) {
    auto t = pending().list.front();
    RunLoop::main().cancel(t->task);
    runPending(t);
  }
}

bool ViewController::hasPendingTransitions() { return !pending().list.empty(); }

// ---- presentation ----

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller || controller.get() == this) return;
  // A dismissal still animating keeps presented_ set, which would make the check below refuse this
  // call.
  finishPendingTransitions();
  auto presenter = outermost();
  // One presented screen per container, one presenter per screen, and a child cannot be presented
  // apart from its parent.
  if (presenter->presented_ || controller->presenting_.lock() || controller->parentViewController()) return;
  auto presenterView = presenter->view_;
  std::shared_ptr<Window> window = presenterView ? presenterView->window() : nullptr;
  if (!window) return;

  auto style = controller->presentationStyle_;
  bool pad = Device::isPad();
  bool sheet = pad && (style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::PageSheet ||
                       style == ModalPresentationStyle::Popover);
  // Sheets exist only on a pad. Elsewhere a FormSheet fills the window and covers the presenter.
  bool covers = !sheet && style != ModalPresentationStyle::OverFullScreen &&
                style != ModalPresentationStyle::OverCurrentContext && style != ModalPresentationStyle::Custom;

  Rect wb = window->bounds();
  Rect frame = wb;
  if (sheet) {
    Size s = controller->preferredContentSize_;
    // A preferred size counts only when both sides are positive. A FormSheet without one in a 768
    // by 1024 window gets 540 by 620 at x (768 - 540) / 2 = 114 and y (1024 - 620) / 2 = 202.
    if (s.width <= 0 || s.height <= 0)
      s = style == ModalPresentationStyle::PageSheet ? Size{wb.width(), wb.height()} : Size{540, 620};
    frame = Rect((wb.width() - s.width) / 2, (wb.height() - s.height) / 2, s.width, s.height);
  }
  auto container = std::make_shared<View>(frame);
  container->setLayoutName("presentation");
  // This may load the view, so viewDidLoad can run before the links below are set and while
  // isBeingPresented() is still false.
  auto view = controller->view();
  view->setFrame(Rect(0, 0, frame.width(), frame.height()));
  container->addSubview(view);
  window->addSubview(container);

  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  controller->presentationContainer_ = container;
  controller->presentationCovers_ = covers;
  controller->beingPresented_ = true;

  // The covered screen hears viewWillDisappear before the new one hears viewWillAppear. A
  // presenter that stays visible behind a sheet or overlay hears neither.
  if (covers) presenter->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  view->setNeedsLayout();
  container->layoutIfNeeded();

  runTransition(animated, [presenter, controller, covers, completion = std::move(completion)] {
    if (covers) {
      // A covered screen leaves the window, as on the platform.
      if (auto pv = presenter->view_) {
        // Remembered before the removal clears it, so dismissal can put the view back in the same
        // place.
        controller->coveredHost_ = pv->superview();
        pv->removeFromSuperview();
      }
      presenter->endAppearanceTransition();
    }
    controller->endAppearanceTransition();
    // Still true during viewDidAppear, and cleared before the completion runs.
    controller->beingPresented_ = false;
    if (completion) completion();
  });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  finishPendingTransitions();
  auto root = outermost();
  std::shared_ptr<ViewController> target;
  // What this screen presents goes first, then what its container presents, and only then the
  // container itself. A presented screen that presents another therefore closes the upper one, not
  // itself.
  if (presented_) {
    target = presented_;
  } else if (root->presented_) {
    target = root->presented_;
  } else if (root->presenting_.lock()) {
    target = root;
  }
  if (!target) return;
  auto presenter = target->presenting_.lock();
  if (!presenter) return;

  // Whatever the target presents goes with it, without animation.
  std::vector<std::shared_ptr<ViewController>> above;
  // If A presents B, B presents C and C presents D, dismissing from A makes B the target and
  // closes D, then C. The list keeps each screen alive after its presenter lets go of it.
  for (auto vc = target->presented_; vc; vc = vc->presented_) above.push_back(vc);
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    auto vc = *it;
    auto p = vc->presenting_.lock();
    vc->beginAppearanceTransition(false, false);
    if (vc->presentationContainer_) vc->presentationContainer_->removeFromSuperview();
    vc->endAppearanceTransition();
    if (p) p->presented_.reset();
    vc->presenting_.reset();
    vc->presentationContainer_.reset();
  }

  bool covered = target->presentationCovers_;
  auto container = target->presentationContainer_;
  target->beingDismissed_ = true;
  target->beginAppearanceTransition(false, animated);
  if (covered) {
    auto pv = presenter->view();
    // The presenter's view has no superview if covering took it out of the window. It goes back
    // below the container, so the closing screen stays on top until the transition ends.
    if (!pv->superview()) {
      std::shared_ptr<View> host = target->coveredHost_.lock();
      if (!host) host = Application::sharedApplication().keyWindow();
      if (host) {
        if (container && container->superview() == host)
          host->insertSubviewBelowSubview(pv, container);
        else
          host->insertSubviewAtIndex(pv, 0);
      }
    }
    presenter->beginAppearanceTransition(true, animated);
    pv->setNeedsLayout();
    pv->layoutIfNeeded();
  }
  finishDismissal(presenter, covered, animated, std::move(completion));
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presenter, bool covered, bool animated,
                                     std::function<void()> completion) {
  // Held by the closure, so the screen outlives the reset of presented_ below.
  auto target = presenter->presented_;
  runTransition(animated, [presenter, target, covered, completion = std::move(completion)] {
    if (target) {
      if (target->presentationContainer_) target->presentationContainer_->removeFromSuperview();
      target->endAppearanceTransition();
      target->presentationContainer_.reset();
      target->presenting_.reset();
      target->beingDismissed_ = false;
    }
    if (covered) presenter->endAppearanceTransition();
    if (presenter->presented_ == target) presenter->presented_.reset();
    // The links are already cleared, so the completion may present another screen.
    if (completion) completion();
  });
}

}  // namespace quor::platform
