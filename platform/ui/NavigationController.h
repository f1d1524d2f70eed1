#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace quor::platform {

class NavigationBar;
class NavigationController;

// Optional callbacks of the container's delegate.
class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void navigationControllerWillShowViewController(NavigationController& navigationController,
                                                          ViewController& viewController, bool animated) {
    (void)navigationController;
    (void)viewController;
    (void)animated;
  }
  virtual void navigationControllerDidShowViewController(NavigationController& navigationController,
                                                         ViewController& viewController, bool animated) {
    (void)navigationController;
    (void)viewController;
    (void)animated;
  }
};

// A stack of screens under a navigation bar. Push, pop and replacement call the appearance
// callbacks of the screens concerned (while the container itself is visible) and lay the bar out
// again after every change.
class NavigationController : public ViewController {
 public:
  using BarFactory = std::function<std::shared_ptr<NavigationBar>()>;

  // Made with a navigation-bar class (a factory); the standard bar when none is given.
  explicit NavigationController(BarFactory navigationBarClass = {});
  template <typename Bar>
  static BarFactory barClass() {
    return [] { return std::make_shared<Bar>(); };
  }
  static std::shared_ptr<NavigationController> withRootViewController(const std::shared_ptr<ViewController>& root);

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  // `completion` runs once the push's animation is over (on the next turn of the main loop when
  // not animated, or when the push is refused), as an animation transaction's completion would.
  virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                  std::function<void()> completion = {});
  virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
      const std::shared_ptr<ViewController>& controller, bool animated);
  virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what is presented over the container.
  std::shared_ptr<ViewController> visibleViewController() const;

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  // Places the bar at the top (its own height) and the top screen's view below it.
  void layoutContainer();

 protected:
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
                  std::vector<std::shared_ptr<ViewController>> removed, std::function<void()> completion = {});
  void syncBarItems();
  void relayout();

  BarFactory barFactory_;
  std::shared_ptr<NavigationBar> bar_;
  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<View> content_;
  bool barHidden_ = false;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace quor::platform
