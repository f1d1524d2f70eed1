/*
 * Drives a navigation stack through pushes and pops and checks what its bar and its hooks see. The
 * bar subclass notes the top screen's title at each layout pass and supplies a Cancel button, so
 * its log shows whether the bar was laid out after a change. The controller subclass acts as its
 * own delegate and writes overridden pops and delegate calls to one log, which makes their order
 * visible. Animated changes need the test clock to advance, and completions without animation need
 * the main loop to turn.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

using NavigationLog = std::vector<std::string>;

// A bar that asks the top screen on every layout pass, as the checkout's bar does.
class AskingBar : public NavigationBar {
 public:
  // Runs often, so the button is added only where none exists. Without that check each pass would
  // replace the item, and a button held by a test would no longer be the one in the bar.
  void layoutSubviews() override {
    NavigationBar::layoutSubviews();
    auto top = topItem();
    asked.push_back(top ? top->title() : "");
    if (top && !top->rightBarButtonItem()) {
      auto cancel = std::make_shared<Button>(Rect(0, 0, 50, 44));
      cancel->setAccessibilityLabel("Cancel");
      top->setRightBarButtonItem(std::make_shared<BarButtonItem>(cancel));
    }
  }
  NavigationLog asked;
};

class HookedNavigation : public NavigationController, public NavigationControllerDelegate {
 public:
  // Passes the bar class to the base, which creates the bar itself.
  HookedNavigation() : NavigationController(barClass<AskingBar>()) {}
  // Logs before calling the base, while the screen to be popped is still on top. It reads that
  // screen's title, so the stack must not be empty.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated) override {
    log.push_back("willPop " + topViewController()->title());
    return NavigationController::popViewControllerAnimated(animated);
  }
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                   bool animated) override {
    log.push_back("willPopTo " + vc->title());
    return NavigationController::popToViewController(vc, animated);
  }
  void navigationControllerWillShowViewController(NavigationController&, ViewController& vc, bool) override {
    log.push_back("willShow " + vc.title());
  }
  void navigationControllerDidShowViewController(NavigationController&, ViewController& vc, bool) override {
    log.push_back("didShow " + vc.title());
  }
  NavigationLog log;
};

class NavigationTest : public testing::QuorTest {
 protected:
  // A bare screen that differs from the others only by its title, which is what the logs record.
  std::shared_ptr<ViewController> screen(const std::string& title) {
    auto vc = std::make_shared<ViewController>();
    vc->setTitle(title);
    return vc;
  }
};

TEST_F(NavigationTest, BarIsLaidOutAfterEveryChangeAndHooksRun) {
  UIDriver driver;
  auto nav = std::make_shared<HookedNavigation>();
  nav->setDelegate(nav);
  auto a = screen("A"), b = screen("B"), c = screen("C");
  nav->setViewControllers({a});
  driver.setRootViewController(nav);
  auto bar = std::dynamic_pointer_cast<AskingBar>(nav->navigationBar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->asked.back(), "A");
  // The item's custom view is in the bar while its screen is on top.
  auto cancel = a->navigationItem()->rightBarButtonItem()->customView();
  EXPECT_EQ(cancel->superview(), bar);

  nav->pushViewController(b, true);
  // The push is animated, so the clock has to pass the whole transition before the bar is checked.
  advance(kTransitionDuration);
  EXPECT_EQ(bar->asked.back(), "B");
  // B has an item of its own by now, and A's button has left the bar.
  EXPECT_EQ(cancel->superview(), nullptr);
  // Without animation the bar is up to date as soon as the call returns.
  nav->pushViewController(c, false);
  EXPECT_EQ(bar->asked.back(), "C");

  nav->log.clear();
  nav->popToRootViewControllerAnimated(false);
  // Popping to the root goes through the overridden popToViewController, so a subclass hook there
  // sees this path too. The hook comes before both delegate calls.
  EXPECT_EQ(nav->log, (NavigationLog{"willPopTo A", "willShow A", "didShow A"}));
  EXPECT_EQ(bar->asked.back(), "A");
  // A kept its item while it was covered, so the same button returns to the bar.
  EXPECT_EQ(cancel->superview(), bar);
  EXPECT_TRUE(driver.tapBarButtonItem(a->navigationItem()->rightBarButtonItem()));

  nav->pushViewController(b, false);
  nav->log.clear();
  // The pop returns the screen it removed.
  EXPECT_EQ(nav->popViewControllerAnimated(false), b);
  EXPECT_EQ(nav->log, (NavigationLog{"willPop B", "willShow A", "didShow A"}));
  // Pushing a screen already in the stack changes nothing.
  nav->pushViewController(a, false);
  // A is already the root and now also the top, so the stack keeps its single entry.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The completion of a push waits for its animation, as an animation transaction's does; without
// animation, and for a refused push, it runs on the next turn of the main loop.
TEST_F(NavigationTest, PushCompletionRunsAfterTheAnimation) {
  UIDriver driver;
  auto nav = std::make_shared<NavigationController>();
  auto a = screen("A"), b = screen("B"), c = screen("C");
  nav->setViewControllers({a});
  driver.setRootViewController(nav);
  NavigationLog log;

  // The title is read when the completion runs, so the entry also proves that B is on top by then.
  nav->pushViewController(b, true, [&] { log.push_back("pushed " + nav->topViewController()->title()); });
  // Stops 0.01 seconds short of the end to show that the completion is not early; the next step
  // reaches the end exactly.
  advance(kTransitionDuration - 0.01);
  EXPECT_TRUE(log.empty());
  advance(0.01);
  EXPECT_EQ(log, (NavigationLog{"pushed B"}));

  nav->pushViewController(c, false, [&] { log.push_back("pushed C"); });
  // Still only the entry from the first push: even without animation the completion does not run
  // inside the call.
  EXPECT_EQ(log.size(), 1u);
  drain();
  EXPECT_EQ(log.back(), "pushed C");

  // B is already below C in the stack, so the push is refused although it asks for animation. The
  // completion still runs, without any time passing, and the three screens stay as they were.
  nav->pushViewController(b, true, [&] { log.push_back("refused"); });
  drain();
  EXPECT_EQ(log.back(), "refused");
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

}  // namespace
}  // namespace quor::platform
