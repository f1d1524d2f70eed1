/*
 * Checks when view animations and transitions take effect and when they report their end, by
 * moving the test clock with advance(). Changes made in an animation block show at once, while the
 * completion waits for the clock.
 */
#include <memory>
#include <optional>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

class AnimationTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    // Starts just above the screen: 50 points high at y = -50, its lower edge is at 0.
    banner = std::make_shared<View>(Rect(0, -50, 375, 50));
    screen->view()->addSubview(banner);
  }
  std::shared_ptr<View> banner;
};

TEST_F(AnimationTest, EndStateAtOnceCompletionAfterDelayAndDuration) {
  std::optional<bool> finished;
  View::animateWithDuration(
      0.3, 2, kAnimationOptionCurveLinear, [&] { banner->setFrame(Rect(0, 0, 375, 50)); },
      [&](bool f) { finished = f; });
  EXPECT_EQ(banner->frame(), Rect(0, 0, 375, 50));
  // The completion is due at 2 + 0.3 = 2.3 seconds, so 2.29 is still too early and 0.01 more
  // reaches it.
  advance(2.29);
  EXPECT_FALSE(finished.has_value());
  advance(0.01);
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(*finished);
}

TEST_F(AnimationTest, ViewLeavingItsWindowEndsUnfinished) {
  // An optional tells a completion that never ran from one that ran with false.
  std::optional<bool> finished;
  View::animateWithDuration(
      0.3, [&] { banner->setAlpha(0.5); }, [&](bool f) { finished = f; });
  banner->removeFromSuperview();
  advance(0.3);
  ASSERT_TRUE(finished.has_value());
  EXPECT_FALSE(*finished);
}

TEST_F(AnimationTest, TransitionsAreRecordedAndComplete) {
  bool done = false;
  View::transitionWithView(screen->view(), 0.75, kAnimationOptionTransitionCrossDissolve, nullptr,
                           [&](bool f) { done = f; });
  EXPECT_EQ(screen->view()->transitionLog(), (std::vector<std::string>{"cross-dissolve 0.75"}));
  advance(0.75);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace quor::platform
