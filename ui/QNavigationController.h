#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "ui/QNavigationViewControllerProtocol.h"

namespace quor {

class QCustomNavBar;
class QViewController;

// The checkout's one navigation stack, under its own bar. The screen on top answers the bar's
// questions and is told before it is popped.
class QNavigationController : public platform::NavigationController {
 public:
  QNavigationController();

  // The screen told before each pop (the screen on top). Held weakly: the screen holds the stack.
  std::shared_ptr<QNavigationViewControllerProtocol> navigationControllerDelegate() const {
    return navigationControllerDelegate_.lock();
  }
  void setNavigationControllerDelegate(std::weak_ptr<QNavigationViewControllerProtocol> d) {
    navigationControllerDelegate_ = std::move(d);
  }

  std::shared_ptr<QCustomNavBar> customNavBar();

  platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }
  bool shouldAutorotate() const override { return false; }
  platform::InterfaceOrientationMask supportedInterfaceOrientations() const override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const override;

  void viewWillLayoutSubviews() override;
  // The bar asks the screen on top again at its next layout pass.
  void updateNavBar();
  void enableDisableRightBarButtonState(bool enabled);
  void enableDisableLeftBarButtonState(bool enabled);
  void showHideRightBarButton(bool show);
  void showHideLeftBarButton(bool show);
  void setCustomNavigationDelegate(const std::shared_ptr<QViewController>& controller);

  std::shared_ptr<platform::ViewController> popViewControllerAnimated(bool animated) override;
  std::vector<std::shared_ptr<platform::ViewController>> popToViewController(
      const std::shared_ptr<platform::ViewController>& controller, bool animated) override;
  std::vector<std::shared_ptr<platform::ViewController>> popToRootViewControllerAnimated(bool animated) override;

 private:
  void tellWillPop();
  template <typename F>
  auto popping(F&& pop);

  bool popping_ = false;

  std::weak_ptr<QNavigationViewControllerProtocol> navigationControllerDelegate_;
};

}  // namespace quor
