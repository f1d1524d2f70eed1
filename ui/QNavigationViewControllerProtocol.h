#pragma once

namespace quor::platform {
class NavigationController;
class ViewController;
}  // namespace quor::platform

namespace quor {

// Told by the checkout's navigation container just before it pops the screen on top.
class QNavigationViewControllerProtocol {
 public:
  virtual ~QNavigationViewControllerProtocol() = default;
  virtual void navigationControllerWillPopOutOfViewController(platform::NavigationController& navigationController,
                                                              platform::ViewController& viewController) {
    (void)navigationController, (void)viewController;
  }
};

}  // namespace quor
