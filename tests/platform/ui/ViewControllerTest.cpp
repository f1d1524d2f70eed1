/*
 * Checks the order in which screens are told that their views load, appear and disappear while a
 * navigation stack changes or a screen is presented and dismissed. The screens of a test write to
 * one shared log under their own names, so calls to several of them compare as one sequence. An
 * animated transition ends when the test advances the clock, which lets the first half of a
 * sequence be checked before the second. Clearing the log between steps leaves just the calls
 * caused by the next step.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

using LifeCycleLog = std::vector<std::string>;

// Records every life-cycle call as "<name>.<call>".
class Screen : public ViewController {
 public:
  Screen(std::string name, std::shared_ptr<LifeCycleLog> log) : name_(std::move(name)), log_(std::move(log)) {}
  void viewDidLoad() override { add("didLoad"); }
  void viewWillAppear(bool) override { add("willAppear"); }
  void viewDidAppear(bool) override { add("didAppear"); }
  void viewWillDisappear(bool) override { add("willDisappear"); }
  void viewDidDisappear(bool) override { add("didDisappear"); }
  void viewWillLayoutSubviews() override { add("willLayout"); }
  void viewDidLayoutSubviews() override { add("didLayout"); }

 private:
  void add(const std::string& call) { log_->push_back(name_ + "." + call); }
  std::string name_;
  std::shared_ptr<LifeCycleLog> log_;
};

class ViewControllerTest : public testing::QuorTest {
 protected:
  std::shared_ptr<LifeCycleLog> log = std::make_shared<LifeCycleLog>();
  std::shared_ptr<Screen> make(const std::string& name) { return std::make_shared<Screen>(name, log); }
  // Only appearance calls (layout passes may repeat).
  LifeCycleLog appearance() const {
    // Entries are dropped by searching for "Layout" in the whole string, so a screen must not have
    // that word in its name. didLoad entries are kept.
    LifeCycleLog out;
    for (auto& l : *log)
      if (l.find("Layout") == std::string::npos) out.push_back(l);
    return out;
  }
};

TEST_F(ViewControllerTest, PushAndPopCallAppearanceInPlatformOrder) {
  UIDriver driver;
  auto a = make("A");
  auto nav = NavigationController::withRootViewController(a);
  driver.setRootViewController(nav);
  EXPECT_EQ(*log, (LifeCycleLog{"A.didLoad", "A.willAppear", "A.willLayout", "A.didLayout", "A.didAppear"}));

  struct Case {
    // Both cases must give the same full log; animation just spreads it over time.
    bool animated;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.animated ? "animated" : "not animated");
    log->clear();
    auto b = make("B");
    nav->pushViewController(b, c.animated);
    if (c.animated) {
      EXPECT_EQ(appearance(), (LifeCycleLog{"B.didLoad", "A.willDisappear", "B.willAppear"}));
      // Stops 0.01 short of the end: the two closing calls must still be missing, and the last
      // 0.01 brings them.
      advance(kTransitionDuration - 0.01);
      EXPECT_EQ(appearance().size(), 3u);
      advance(0.01);
    }
    // The unfiltered log is compared here, so this also requires exactly one layout pass for B and
    // none for A.
    EXPECT_EQ(*log, (LifeCycleLog{"B.didLoad", "A.willDisappear", "B.willAppear", "B.willLayout", "B.didLayout",
                                  "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(b->navigationController(), nav);

    log->clear();
    // The popped controller is returned at once, even when the transition has yet to run.
    EXPECT_EQ(nav->popViewControllerAnimated(c.animated), b);
    if (c.animated) advance(kTransitionDuration);
    // A has no didLoad entry, because its view was kept while B covered it.
    EXPECT_EQ(appearance(), (LifeCycleLog{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  // Popping the root does nothing.
  log->clear();
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
  EXPECT_TRUE(log->empty());
}

TEST_F(ViewControllerTest, ReplacingTheStackTellsOnlyTheOldAndNewTop) {
  UIDriver driver;
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = NavigationController::withRootViewController(a);
  driver.setRootViewController(nav);
  nav->pushViewController(b, false);
  log->clear();

  // A sits under B and is not visible, so it is dropped from the stack without an appearance call.
  nav->setViewControllers({c}, false);
  EXPECT_EQ(appearance(),
            (LifeCycleLog{"C.didLoad", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"}));
  EXPECT_EQ(a->navigationController(), nullptr);
  EXPECT_EQ(nav->topViewController(), c);

  // Same top: nobody is told (a screen removing itself from under the top).
  nav->pushViewController(a, false);
  log->clear();
  nav->setViewControllers({a}, false);
  EXPECT_TRUE(appearance().empty());
  EXPECT_EQ(c->navigationController(), nullptr);
}

TEST_F(ViewControllerTest, PresentAndDismissWithCompletionOnTheClock) {
  UIDriver driver;
  auto base = make("Base");
  driver.setRootViewController(base);
  auto m = make("M");
  auto nav = NavigationController::withRootViewController(m);
  log->clear();

  int presented = 0, dismissed = 0;
  base->presentViewController(nav, true, [&] { ++presented; });
  // M.didLoad appears after the log was cleared, so wrapping M in a navigation controller did not
  // load its view. The first calls come at once; the rest and the completion wait for the clock.
  EXPECT_EQ(appearance(), (LifeCycleLog{"M.didLoad", "Base.willDisappear", "M.willAppear"}));
  EXPECT_EQ(presented, 0);
  advance(kTransitionDuration);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(appearance(),
            (LifeCycleLog{"M.didLoad", "Base.willDisappear", "M.willAppear", "Base.didDisappear", "M.didAppear"}));
  EXPECT_EQ(nav->presentingViewController(), base);
  // A screen inside the presented container reports the same presenter as the container itself.
  EXPECT_EQ(m->presentingViewController(), base);
  EXPECT_EQ(base->presentedViewController(), nav);
  // The covered screen leaves the window while covered.
  EXPECT_EQ(base->view()->window(), nullptr);

  // A second presentation while presenting is ignored, without its completion.
  int ignored = 0;
  base->presentViewController(make("X"), false, [&] { ++ignored; });
  EXPECT_EQ(ignored, 0);

  log->clear();
  // The call goes to the inner screen, yet the whole container is dismissed, as the checks on Base
  // show.
  m->dismissViewControllerAnimated(true, [&] { ++dismissed; });
  EXPECT_EQ(appearance(), (LifeCycleLog{"M.willDisappear", "Base.willAppear"}));
  EXPECT_EQ(dismissed, 0);
  advance(kTransitionDuration);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(appearance(), (LifeCycleLog{"M.willDisappear", "Base.willAppear", "M.didDisappear", "Base.didAppear"}));
  EXPECT_EQ(base->presentedViewController(), nullptr);
  EXPECT_NE(base->view()->window(), nullptr);

  // Nothing to dismiss: no completion.
  base->dismissViewControllerAnimated(false, [&] { ++dismissed; });
  EXPECT_EQ(dismissed, 1);
}

TEST_F(ViewControllerTest, ContainerOffScreenDefersAppearanceUntilPresented) {
  UIDriver driver;
  auto base = make("Base");
  driver.setRootViewController(base);
  auto root = make("Root");
  auto nav = std::make_shared<NavigationController>();
  nav->setViewControllers({root});
  // The five entries are Base's load, two appearance and two layout calls. Putting Root on the
  // stack of a container that is not on screen added none.
  EXPECT_TRUE(log->size() == 5u);  // only Base's first appearance so far
  log->clear();
  base->presentViewController(nav, false);
  EXPECT_EQ(appearance(), (LifeCycleLog{"Root.didLoad", "Base.willDisappear", "Root.willAppear", "Base.didDisappear",
                                        "Root.didAppear"}));
}

TEST_F(ViewControllerTest, ViewLoadsOnceAndPresentationNeedsAWindow) {
  auto lone = make("Lone");
  auto v = lone->view();
  // Asking again returns the same view without a second didLoad.
  EXPECT_EQ(lone->view(), v);
  EXPECT_EQ(*log, (LifeCycleLog{"Lone.didLoad"}));
  // Not in a window: the platform refuses to present.
  int done = 0;
  lone->presentViewController(make("Other"), false, [&] { ++done; });
  // The refused presentation drops its completion instead of calling it.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(lone->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace quor::platform
