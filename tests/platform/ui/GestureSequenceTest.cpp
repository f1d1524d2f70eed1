// Continuous recognisers in a touch sequence (long press, pan), the overridable interaction
// answer, the blend-mode drawing record and the stand-in font files.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using State = GestureRecognizer::State;

// A view that records what reaches it as a plain view.
class TouchLog : public View {
 public:
  using View::View;
  void touchesBegan(const Touch&) override { log.push_back("began"); }
  void touchesMoved(const Touch&) override { log.push_back("moved"); }
  void touchesEnded(const Touch&) override { log.push_back("ended"); }
  void touchesCancelled(const Touch&) override { log.push_back("cancelled"); }
  std::vector<std::string> log;
};

// A snapshot taken inside the callback. The recogniser moves on to its next state afterwards, so
// reading it once the touch is over would only show the last one.
struct Report {
  State state;
  Point location;
};

// Puts one logging view on the screen and lets each test hang recognisers on it, so the reports of
// a recogniser can be compared with the touches the view itself received.
class GestureSequenceTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    // The pad's left edge is at x = 20, so a touch at x = 30 is reported as x = 10 in the pad's
    // own coordinates.
    pad = std::make_shared<TouchLog>(Rect(20, 100, 200, 100));
    screen->view()->addSubview(pad);
  }
  // Adds a recogniser of type R to the pad and appends a Report for each of its callbacks. The
  // vector is captured by reference and has to outlive the touches sent after this call.
  template <typename R>
  std::shared_ptr<R> attach(std::vector<Report>& reports) {
    // The view goes in as a raw pointer, which the pad member keeps valid for the whole test.
    auto r = std::make_shared<R>(this, [&reports, view = pad.get()](GestureRecognizer& g) {
      reports.push_back({g.state(), g.locationInView(view)});
    });
    pad->addGestureRecognizer(r);
    return r;
  }
  std::shared_ptr<TouchLog> pad;
};

TEST_F(GestureSequenceTest, ALongPressBeginsAfterItsDurationAndFollowsTheFinger) {
  std::vector<Report> reports;
  attach<LongPressGestureRecognizer>(reports);
  driver->touchDown({30, 150});
  // 0.49 and then 0.01 seconds land on both sides of the half-second mark: nothing just before it,
  // Began when it is reached.
  driver->advance(0.49);
  EXPECT_TRUE(reports.empty());
  driver->advance(0.01);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].state, State::Began);
  EXPECT_EQ(reports[0].location.x, 10);
  // A move of 100 points would rule out a press that has not begun yet; once begun, it is reported
  // as Changed instead.
  driver->moveTouchTo({130, 160});
  driver->moveTouchTo({150, 160});
  driver->liftTouch();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[1].state, State::Changed);
  EXPECT_EQ(reports[1].location.x, 110);
  EXPECT_EQ(reports[2].location.x, 130);
  EXPECT_EQ(reports[3].state, State::Ended);
  // The lift adds no movement, so Ended repeats the last position: 150 - 20 = 130.
  EXPECT_EQ(reports[3].location.x, 130);
  // The press took the touch: the view heard of it being cancelled, not of the moves.
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(GestureSequenceTest, AFingerThatMovesOrLiftsFirstIsNoLongPress) {
  std::vector<Report> reports;
  attach<LongPressGestureRecognizer>(reports);
  driver->touchDown({30, 150});
  driver->moveTouchTo({45, 150});  // 15 points: farther than a press allows
  // Waiting well past the duration with the finger still down shows that a press ruled out by
  // movement does not begin later in the same touch.
  driver->advance(1);
  driver->liftTouch();
  driver->touchDown({30, 150});
  // The second touch stays in place but lifts after 0.2 seconds. The wait after it shows that no
  // pending press fires once the finger is gone.
  driver->advance(0.2);
  driver->liftTouch();
  driver->advance(1);
  EXPECT_TRUE(reports.empty());
  // A single touch held long enough is still recognised at its end, once.
  driver->window()->sendTouch({30, 150}, 1, 0.6);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].state, State::Ended);
}

TEST_F(GestureSequenceTest, APanBeginsTenPointsAwayAndReportsItsTranslation) {
  std::vector<Report> reports;
  auto pan = attach<PanGestureRecognizer>(reports);
  std::vector<double> translations;
  // A raw pointer, because the closure is stored in the recogniser itself: a shared pointer
  // captured there would make the recogniser keep itself alive.
  auto* panRef = pan.get();
  auto* root = screen->view().get();
  pan->addTarget(nullptr, [&translations, panRef, root](GestureRecognizer&) {
    translations.push_back(panRef->translationInView(root).x);
  });
  driver->touchDown({30, 150});
  // Six points from the start is too short for a pan. The move to x = 40 makes exactly ten, which
  // is enough.
  driver->moveTouchTo({36, 150});
  EXPECT_TRUE(reports.empty());
  driver->moveTouchTo({40, 150});
  driver->moveTouchTo({50, 150});
  // Zeroing the translation makes the current position, x = 50, the new origin for later reports,
  // while the pan itself goes on.
  pan->setTranslation({0, 0}, screen->view().get());
  driver->moveTouchTo({55, 150});
  driver->liftTouch();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].state, State::Began);
  EXPECT_EQ(reports[1].state, State::Changed);
  EXPECT_EQ(reports[3].state, State::Ended);
  // Counted from x = 30 the moves give 40 - 30 = 10 and 50 - 30 = 20. After the reset, 55 - 50 =
  // 5, and the lift reports the same 5 again.
  EXPECT_EQ(translations, (std::vector<double>{10, 20, 5, 5}));
  // A tap is no pan.
  driver->tap(pad);
  EXPECT_EQ(reports.size(), 4u);
}

TEST_F(GestureSequenceTest, AStartedLongPressKeepsThePanOut) {
  std::vector<Report> presses, pans;
  attach<LongPressGestureRecognizer>(presses);
  attach<PanGestureRecognizer>(pans);
  driver->touchDown({30, 150});
  // The press starts first, at 0.5 seconds. The following move of 50 points is far beyond the ten
  // a pan needs, so only the running press can be what holds the pan back.
  driver->advance(0.5);
  driver->moveTouchTo({80, 150});
  driver->liftTouch();
  // Began, Changed and Ended.
  EXPECT_EQ(presses.size(), 3u);
  EXPECT_TRUE(pans.empty());
}

// A view that answers the interaction question from elsewhere.
class GateView : public View {
 public:
  using View::View;
  // Both conditions must hold: the view's own flag and the ordinary setting. The flag is a plain
  // field, so changing it calls no setter and the new answer shows only when the method is asked
  // again.
  bool isUserInteractionEnabled() const override { return open && userInteractionSetting(); }
  bool open = true;
};

TEST_F(GestureSequenceTest, TheHitTestAsksTheOverriddenAnswer) {
  auto gate = std::make_shared<GateView>(Rect(20, 300, 200, 50));
  auto button = std::make_shared<Button>(Rect(0, 0, 200, 50));
  gate->addSubview(button);
  screen->view()->addSubview(gate);
  // The button fills the gate, which spans y = 300 to 350, so this point lies inside both.
  EXPECT_EQ(driver->window()->hitTest({50, 320}), button);
  gate->open = false;
  // Only the button is ruled out, since whatever lies behind the gate may be hit instead.
  EXPECT_NE(driver->window()->hitTest({50, 320}), button);
  gate->open = true;
  // With the flag open again, the stored setting alone has to close the gate.
  gate->setUserInteractionEnabled(false);
  EXPECT_NE(driver->window()->hitTest({50, 320}), button);
}

TEST_F(GestureSequenceTest, ABlendedDrawingIsRecorded) {
  auto logo = Image::imageWithColor(Color::whiteColor(), {125, 18}, 2);
  auto drawn = logo->drawnWithBlendMode(Image::BlendMode::Multiply, 0.25f, 2);
  EXPECT_EQ(drawn->blendMode(), Image::BlendMode::Multiply);
  // 0.25 is exact in both float and double, so the widened value can be compared without rounding
  // trouble.
  EXPECT_DOUBLE_EQ(drawn->drawnAlpha(), 0.25);
  EXPECT_EQ(drawn->size().width, 125);
  EXPECT_EQ(drawn->operations().back(), "draw multiply alpha 0.25");
  // Drawing gives a new image and leaves the source at its full alpha.
  EXPECT_DOUBLE_EQ(logo->drawnAlpha(), 1);
}

TEST_F(GestureSequenceTest, AStandInFontFileNamesItsFaces) {
  auto dir = appHome / "fonts";
  std::filesystem::create_directories(dir);
  // The length is given because the header starts with a zero byte, at which a plain C string
  // would end. The temporary stream closes at the end of the statement, so the file is complete
  // before it is registered.
  std::ofstream(dir / "Brand-Regular.ttf", std::ios::binary)
      << std::string("\x00\x01\x00\x00\n", 5) << "stand-in\nname: Brand Sans\n";
  // Shows that the name is unknown beforehand, so the later success must come from the
  // registration.
  EXPECT_FALSE(Font::fontWithName("Brand Sans", 14));
  ASSERT_TRUE(Font::registerFontFile(dir / "Brand-Regular.ttf"));
  EXPECT_TRUE(Font::fontWithName("Brand Sans", 14));
  // The file name without its extension works as a second name for the same face.
  EXPECT_TRUE(Font::fontWithName("Brand-Regular", 14));
}

}  // namespace
}  // namespace quor::platform
