/*
 * Runs a portrait-only navigation stack under a custom bar and tells a delegate before a pop. The
 * three pop overrides go through popping, which sends the notice once and then lets the platform
 * class do the work. The bar helpers pass their values on to the custom bar, and a layout pass of
 * the stack also asks the bar to lay itself out again.
 */
#include "ui/QNavigationController.h"

#include "ui/QCustomNavBar.h"
#include "ui/QViewController.h"

namespace quor {

QNavigationController::QNavigationController()
    : platform::NavigationController(platform::NavigationController::barClass<QCustomNavBar>()) {}

// Null when the bar is missing or of another class; the helpers below then do nothing.
std::shared_ptr<QCustomNavBar> QNavigationController::customNavBar() {
  return std::dynamic_pointer_cast<QCustomNavBar>(navigationBar());
}

platform::InterfaceOrientationMask QNavigationController::supportedInterfaceOrientations() const {
  return platform::kInterfaceOrientationMaskPortrait;
}

bool QNavigationController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const {
  return orientation == platform::InterfaceOrientation::Portrait;
}

void QNavigationController::viewWillLayoutSubviews() {
  platform::NavigationController::viewWillLayoutSubviews();
  updateNavBar();
}

void QNavigationController::updateNavBar() {
  // Only marks the bar as needing layout, so several calls before the next pass cost one layout.
  if (auto bar = navigationBar()) bar->setNeedsLayout();
}

void QNavigationController::enableDisableRightBarButtonState(bool enabled) {
  if (auto bar = customNavBar()) bar->enableDisableRightBarButtonState(enabled);
}

void QNavigationController::enableDisableLeftBarButtonState(bool enabled) {
  if (auto bar = customNavBar()) bar->enableDisableLeftBarButtonState(enabled);
}

void QNavigationController::showHideRightBarButton(bool show) {
  if (auto bar = customNavBar()) bar->setShowRightBarButton(show);
}

void QNavigationController::showHideLeftBarButton(bool show) {
  if (auto bar = customNavBar()) bar->setShowLeftBarButton(show);
}

void QNavigationController::setCustomNavigationDelegate(const std::shared_ptr<QViewController>& controller) {
  if (auto bar = customNavBar()) bar->setCustomDelegate(controller);
}

void QNavigationController::tellWillPop() {
  auto top = topViewController();
  // Only screens derived from QViewController are announced; another kind of top screen is popped
  // without notice.
  if (!top || !std::dynamic_pointer_cast<QViewController>(top)) return;
  if (auto delegate = navigationControllerDelegate())
    delegate->navigationControllerWillPopOutOfViewController(*this, *top);
}

// One notice per pop, also when one pop operation is built on another.
template <typename F>
auto QNavigationController::popping(F&& pop) {
  // If a platform pop calls another of these overrides, the inner call finds popping_ already
  // true, sends no notice and leaves the flag set. Only the outermost call clears it, so a second
  // nested pop stays silent too. The return type is deduced, so this body must stand above the
  // pops that use it.
  bool outer = !popping_;
  // The notice goes out before the pop because the screen about to leave is still on top then.
  if (outer) tellWillPop();
  popping_ = true;
  auto result = pop();
  if (outer) popping_ = false;
  return result;
}

std::shared_ptr<platform::ViewController> QNavigationController::popViewControllerAnimated(bool animated) {
  return popping([&] { return platform::NavigationController::popViewControllerAnimated(animated); });
}

std::vector<std::shared_ptr<platform::ViewController>> QNavigationController::popToViewController(
    const std::shared_ptr<platform::ViewController>& controller, bool animated) {
  return popping([&] { return platform::NavigationController::popToViewController(controller, animated); });
}

std::vector<std::shared_ptr<platform::ViewController>> QNavigationController::popToRootViewControllerAnimated(
    bool animated) {
  return popping([&] { return platform::NavigationController::popToRootViewControllerAnimated(animated); });
}

}  // namespace quor
