/*
 * Drags a finger across a scroll view 300 points wide with 900 points of content and checks the
 * offset, the delegate calls and who keeps the touch. The content view logs touch phases and the
 * delegate logs events, which together show when the scroll view takes a touch away from its
 * content. Tests move time on with the driver's advance, so deceleration is examined at chosen
 * moments. The last test turns to layer order instead of scrolling.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

// Writes down what a scroll view tells its delegate.
class RecordingScrollDelegate : public ScrollViewDelegate {
 public:
  // Kept out of events, so the exact lists compared in the tests do not depend on how many steps a
  // drag takes.
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("will-begin-dragging"); }
  void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
    events.push_back(decelerate ? "did-end-dragging decelerate" : "did-end-dragging");
    // Setting the offset from inside this callback is what turns the coasting into an animation
    // towards the chosen point; an empty snapTo leaves the coasting alone.
    if (snapTo) s.setContentOffset(*snapTo, true);
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { events.push_back("will-begin-decelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("did-end-decelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("did-end-scrolling-animation"); }

  std::vector<std::string> events;
  int scrolls = 0;
  std::optional<Point> snapTo;
};

// A view that writes down the phases of the touches it gets.
class DragLog : public View {
 public:
  using View::View;
  void touchesBegan(const Touch&) override { phases.push_back("began"); }
  void touchesMoved(const Touch&) override { phases.push_back("moved"); }
  void touchesEnded(const Touch&) override { phases.push_back("ended"); }
  void touchesCancelled(const Touch&) override { phases.push_back("cancelled"); }
  std::vector<std::string> phases;
};

class ScrollDragTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    scroll = std::make_shared<ScrollView>(Rect(0, 0, 300, 200));
    scroll->setContentSize({900, 200});
    // With bouncing off the offset stays within 0 to 600, which gives the tests exact end
    // positions.
    scroll->setBounces(false);
    scroll->setDelegate(delegate);
    screen->view()->addSubview(scroll);
    content = std::make_shared<DragLog>(Rect(0, 0, 900, 200));
    scroll->addSubview(content);
  }

  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<DragLog> content;
  std::shared_ptr<RecordingScrollDelegate> delegate = std::make_shared<RecordingScrollDelegate>();
};

TEST_F(ScrollDragTest, AFlingDragsThenDeceleratesOnTheClockUntilItRests) {
  driver->dragFrom({250, 100}, {150, 100});  // 100 points in 0.2 s
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 100);
  // The content gets the touch first and loses it when the drag begins, so it sees a cancel and no
  // end.
  EXPECT_EQ(content->phases, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"will-begin-dragging", "did-end-dragging decelerate",
                                                        "will-begin-decelerating"}));
  EXPECT_TRUE(scroll->isDecelerating());
  driver->advance(0.05);
  double gliding = scroll->contentOffset().x;
  EXPECT_GT(gliding, 100);
  driver->advance(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_GT(scroll->contentOffset().x, gliding);
  // 600 is the farthest offset: 900 points of content less the 300 in view.
  EXPECT_LE(scroll->contentOffset().x, 600);
  EXPECT_EQ(delegate->events.back(), "did-end-decelerating");
}

TEST_F(ScrollDragTest, AFingerThatRestsBeforeLiftingDoesNotDecelerate) {
  // The same 100 points as in the fling, but the finger then rests for 0.5 s, so no speed is left
  // at the lift and the offset stays at 100.
  driver->dragFrom({250, 100}, {150, 100}, {.seconds = 0.2, .steps = 4, .rest = 0.5});
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"will-begin-dragging", "did-end-dragging"}));
  driver->advance(1);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 100);
}

TEST_F(ScrollDragTest, AnAnimatedSnapTakesTheDecelerationOver) {
  delegate->snapTo = Point{300, 0};
  driver->dragFrom({250, 100}, {150, 100});
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 300);  // the end state applies at once
  // The two steps, 0.29 and 0.02 s, bracket the end of the animation: the closing event comes
  // between 0.29 and 0.31 s, although the offset reads 300 from the start.
  driver->advance(0.29);
  EXPECT_EQ(delegate->events.back(), "will-begin-decelerating");
  driver->advance(0.02);
  EXPECT_EQ(delegate->events.back(), "did-end-decelerating");
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 300);
}

TEST_F(ScrollDragTest, TheContentStopsAtItsEndsWithoutBounce) {
  // The finger moves 150 points to the right, which would put the offset at -150; without bounce
  // it is held at 0.
  driver->dragFrom({100, 100}, {250, 100}, {.seconds = 0.2, .steps = 4, .rest = 0.5});
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
  scroll->setBounces(true);
  driver->dragFrom({100, 100}, {200, 100}, {.seconds = 0.2, .steps = 4, .rest = 0.5});
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, -50);  // half the overshoot
  // The finger rested before lifting, yet the content lies out of range and has to return to 0,
  // and that return is reported as a deceleration.
  EXPECT_EQ(delegate->events.back(), "will-begin-decelerating");
  driver->advance(0.5);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
  EXPECT_EQ(delegate->events.back(), "did-end-decelerating");
}

TEST_F(ScrollDragTest, AControlKeepsItsTouchAndATapRecogniserFailsOnAMove) {
  auto button = std::make_shared<Button>(Rect(100, 50, 100, 100));
  int ups = 0, cancels = 0;
  button->addTarget(
      this, [&](Control&) { ++ups; }, kControlEventTouchUpInside);
  button->addTarget(
      this, [&](Control&) { ++cancels; }, kControlEventTouchCancel);
  content->addSubview(button);
  // Starts on the button and ends at x 130, still inside its span of 100 to 200, so the lift
  // counts as touch-up-inside.
  driver->dragFrom({150, 100}, {130, 100});
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0);
  EXPECT_EQ(ups, 1);  // lifted within the control's touch area
  EXPECT_EQ(cancels, 0);

  int taps = 0;
  content->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(this, [&](GestureRecognizer&) { ++taps; }));
  // At y 20 the touch is above the button, which begins at y 50, so it reaches the content and its
  // tap recogniser.
  driver->dragFrom({250, 20}, {200, 20});
  EXPECT_EQ(taps, 0);
  driver->tapAt({250, 20});
  EXPECT_EQ(taps, 1);
}

TEST_F(ScrollDragTest, ASmallMoveIsStillATap) {
  // Five points are too few to begin a drag, so the content keeps the touch to its end.
  driver->dragFrom({250, 100}, {245, 100});
  EXPECT_TRUE(delegate->events.empty());
  ASSERT_GE(content->phases.size(), 3u);
  EXPECT_EQ(content->phases.front(), "began");
  EXPECT_EQ(content->phases[1], "moved");
  EXPECT_EQ(content->phases.back(), "ended");
}

TEST_F(ScrollDragTest, LayersAboveTakeTouchesAndDrawLater) {
  auto below = std::make_shared<View>(Rect(0, 0, 50, 50));
  auto above = std::make_shared<View>(Rect(0, 0, 50, 50));
  above->layer().zPosition = 1;
  above->setAccessibilityIdentifier("above");
  // Added first, this view would lie under its sibling by order of insertion; its zPosition of 1
  // must win over that for both touches and drawing.
  screen->view()->addSubview(above);
  screen->view()->addSubview(below);
  EXPECT_EQ(screen->view()->hitTest({10, 10}), above);
  auto order = screen->view()->subviewsInDrawingOrder();
  EXPECT_EQ(order.back(), above);
}

}  // namespace
}  // namespace quor::platform
