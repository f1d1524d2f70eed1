/*
 * Checks who sees a tap, and in which order, when a tap recogniser on the screen's root view
 * competes with the controls inside it. The delegate, the recognisers, the text field and the
 * button all append to one shared log, so a single comparison proves both what happened and its
 * sequence. The tests vary one thing at a time: the view tapped, the delegate's answer, whether
 * recognition cancels the touch, and whether the view can be hit at all.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using Log = std::vector<std::string>;

// Logs that it was asked and gives a preset answer. The log pointer must be set before the first
// touch, because the callback uses it without a check.
struct DelegateGate : GestureRecognizerDelegate {
  bool receive = true;
  Log* log = nullptr;
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override {
    log->push_back("asked");
    return receive;
  }
};

class GestureTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    recognizer =
        std::make_shared<TapGestureRecognizer>(this, [this](GestureRecognizer&) { log.push_back("recognised"); });
    // Left on, cancelling would keep the tap from the field and button; the test for cancelling
    // turns it back on.
    recognizer->setCancelsTouchesInView(false);
    // Comes before the gate becomes the delegate, so it has a log by the time it can be asked.
    gate->log = &log;
    recognizer->setDelegate(gate);
    screen->view()->addGestureRecognizer(recognizer);
    field = std::make_shared<TextField>(Rect(10, 100, 300, 40));
    field->addTarget(
        nullptr, [this](Control&) { log.push_back("field began"); }, kControlEventEditingDidBegin);
    screen->view()->addSubview(field);
    button = std::make_shared<Button>(Rect(10, 200, 300, 40));
    button->setTitle("Continue");
    button->addTarget(
        nullptr, [this](Control&) { log.push_back("button"); }, kControlEventTouchUpInside);
    screen->view()->addSubview(button);
  }
  std::shared_ptr<TapGestureRecognizer> recognizer;
  // Created with the fixture, so it already exists when SetUp uses it.
  std::shared_ptr<DelegateGate> gate = std::make_shared<DelegateGate>();
  std::shared_ptr<TextField> field;
  std::shared_ptr<Button> button;
  // One log for all sources, since separate ones would lose the order between them.
  Log log;
};

TEST_F(GestureTest, TapReachesTheRecogniserThenTheView) {
  EXPECT_TRUE(driver->tap(field));
  // The delegate is asked first, the recogniser fires next, and the field starts editing last.
  EXPECT_EQ(log, (Log{"asked", "recognised", "field began"}));
  // A button keeps a single tap: the ancestor's recogniser is asked but does not recognise.
  log.clear();
  EXPECT_TRUE(driver->tap(button));
  EXPECT_EQ(log, (Log{"asked", "button"}));
  // A recogniser of the button itself recognises first, then the button acts.
  auto own = std::make_shared<TapGestureRecognizer>(this, [this](GestureRecognizer&) { log.push_back("own"); });
  own->setCancelsTouchesInView(false);
  button->addGestureRecognizer(own);
  log.clear();
  driver->tap(button);
  // The new recogniser has no delegate, so the single "asked" comes from the one on the root view,
  // which again does not recognise the tap.
  EXPECT_EQ(log, (Log{"asked", "own", "button"}));
}

TEST_F(GestureTest, RefusedTouchOnlyReachesTheView) {
  gate->receive = false;
  driver->tap(field);
  EXPECT_EQ(log, (Log{"asked", "field began"}));
  // The refusal means the touch never counts for the recogniser, while the field still gets it.
  EXPECT_EQ(recognizer->recognitionCount(), 0);
}

TEST_F(GestureTest, RecogniserThatCancelsTouchesKeepsThemFromTheView) {
  recognizer->setCancelsTouchesInView(true);
  driver->tap(field);
  EXPECT_EQ(log, (Log{"asked", "recognised"}));
  // Without the touch, the field does not take the focus.
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(GestureTest, HiddenDisabledAndNonInteractiveViewsAreNotHit) {
  // Each case changes a freshly reset button and says whether a tap at its centre area should
  // still find it.
  struct Case {
    const char* name;
    std::function<void(Button&)> change;
    bool hitsButton;
  };
  std::vector<Case> cases = {
      {"shown", [](Button&) {}, true},
      {"hidden", [](Button& b) { b.setHidden(true); }, false},
      {"transparent", [](Button& b) { b.setAlpha(0); }, false},
      {"no interaction", [](Button& b) { b.setUserInteractionEnabled(false); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case. Without this, the alpha of 0 from one case would also hide the
    // button in the next and its result would prove nothing.
    button->setHidden(false);
    button->setAlpha(1);
    button->setUserInteractionEnabled(true);
    c.change(*button);
    // The button covers x from 10 to 310 and y from 200 to 240, so the point is well inside it.
    auto hit = driver->tapAt({100, 220});
    EXPECT_EQ(hit == button, c.hitsButton);
  }
  // A disabled button is hit but sends nothing.
  button->setUserInteractionEnabled(true);
  button->setEnabled(false);
  log.clear();
  EXPECT_EQ(driver->tapAt({100, 220}), button);
  // Counts only the button's own entry, as other receivers may still log this tap.
  EXPECT_EQ(std::count(log.begin(), log.end(), "button"), 0);
}

}  // namespace
}  // namespace quor::platform
