#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/platform/ui/OneScreenTest.h"

namespace quor::platform {
namespace {

using Log = std::vector<std::string>;

// The driver at customer pace: a form in a scroll view, a button below the fold, an overlay.
class CustomerPaceTest : public OneScreenTest {
 protected:
  void SetUp() override {
    OneScreenTest::SetUp();
    driver->actAsCustomer();
    scroll = std::make_shared<ScrollView>(Rect(0, 0, 375, 667));
    scroll->setContentSize({375, 1400});
    screen->view()->addSubview(scroll);
    field = std::make_shared<TextField>(Rect(10, 100, 300, 40));
    scroll->addSubview(field);
    other = std::make_shared<TextField>(Rect(10, 160, 300, 40));
    scroll->addSubview(other);
    below = std::make_shared<Button>(Rect(10, 1200, 300, 40));
    below->setTitle("Continue");
    below->addTarget(nullptr, [this](Control&) { log.push_back("continue"); }, kControlEventTouchUpInside);
    scroll->addSubview(below);
  }

  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<TextField> field, other;
  std::shared_ptr<Button> below;
  Log log;
};

TEST_F(CustomerPaceTest, EachActionLeavesTheCustomersPauseToDelayedWork) {
  // A handler that runs 0.1 s after the tap has run before the customer types.
  field->addTarget(nullptr, [this](Control&) {
    DispatchQueue::main().after(0.1, [this] { log.push_back("delayed"); });
  }, kControlEventEditingDidBegin);
  ASSERT_TRUE(driver->tap(field));
  EXPECT_EQ(log, Log{"delayed"});
  // Typing takes a key press per character; the text goes to the focused field only.
  const double before = Clock::current().monotonicTime();
  EXPECT_TRUE(driver->type("abc"));
  EXPECT_NEAR(Clock::current().monotonicTime() - before, 0.2 + 0.5, 1e-9);
  EXPECT_EQ(field->storedText(), "abc");
  EXPECT_EQ(other->storedText(), "");
  field->resignFirstResponder();
  EXPECT_FALSE(driver->type("x")) << "no field has the focus, so no key goes anywhere";
}

TEST_F(CustomerPaceTest, ScrollsToWhatLiesBelowTheFoldAndNeverTapsThroughACover) {
  ASSERT_TRUE(driver->tap(below));
  EXPECT_EQ(log, Log{"continue"});
  EXPECT_GT(scroll->contentOffset().y, 0) << "scrolled to the button first";

  // An overlay over the whole screen takes every touch: the tap sends nothing and fails.
  auto cover = std::make_shared<View>(Rect(0, 0, 375, 667));
  screen->view()->addSubview(cover);
  log.clear();
  EXPECT_FALSE(driver->tap(below));
  EXPECT_FALSE(driver->tap(field));
  EXPECT_TRUE(log.empty());
  cover->removeFromSuperview();

  // Hidden views cannot be reached either.
  below->setHidden(true);
  EXPECT_FALSE(driver->tap(below));
}

TEST_F(CustomerPaceTest, AFieldUnderTheKeyboardIsOutOfReachWithoutRoomToScroll) {
  // Content no taller than the screen: with the keyboard up, nothing scrolls it above the keys.
  scroll->setContentSize({375, 667});
  auto low = std::make_shared<TextField>(Rect(10, 600, 300, 40));
  scroll->addSubview(low);
  ASSERT_TRUE(driver->tap(field));
  ASSERT_TRUE(Keyboard::shared().isVisible());
  EXPECT_FALSE(driver->tap(low));
  // With the keyboard's height as bottom inset (what a form does when the keyboard shows) the
  // customer scrolls the field into sight.
  scroll->setContentInset({0, 0, Keyboard::shared().frame().height(), 0});
  EXPECT_TRUE(driver->tap(low));
  EXPECT_TRUE(low->isFirstResponder());
}

// A sign-in form as a merchant's program on the real clock meets it: "Sign In" enables itself a
// moment after each key (a deferred check), and the return key signs in only when it is enabled.
struct SignInForm : TextFieldDelegate {
  std::shared_ptr<Button> signIn;
  Log* log = nullptr;
  bool textFieldShouldReturn(TextField&) override {
    if (signIn->isEnabled()) log->push_back("signed in");
    return true;
  }
};

// With patience the customer waits, before each action, for the app to come to rest and for what
// they act on to show, in reach and enabled; what never comes is reported, and nothing is sent.
TEST_F(CustomerPaceTest, WithPatienceTheCustomerWaitsForTheAppAndTheTarget) {
  auto form = std::make_shared<SignInForm>();
  form->log = &log;
  form->signIn = std::make_shared<Button>(Rect(10, 220, 300, 40));
  form->signIn->setTitle(" Sign In ");
  form->signIn->setEnabled(false);
  form->signIn->addTarget(nullptr, [this](Control&) { log.push_back("tapped Sign In"); }, kControlEventTouchUpInside);
  scroll->addSubview(form->signIn);
  field->setDelegate(form);
  field->addTarget(nullptr, [form](Control&) {
    DispatchQueue::main().after(0.05, [form] { form->signIn->setEnabled(true); });
  }, kControlEventEditingChanged);

  // Without pauses or patience the return key comes before the button enables itself: ignored.
  driver->actAsCustomer({.pause = 0, .keyInterval = 0, .patience = 0});
  ASSERT_TRUE(driver->tap(field));
  ASSERT_TRUE(driver->type("pw"));
  ASSERT_TRUE(driver->pressReturn());
  EXPECT_TRUE(log.empty());
  advance(1);
  form->signIn->setEnabled(false);

  // With patience the same keys sign in, and the padded title is found as shown.
  driver->actAsCustomer({.pause = 0, .keyInterval = 0, .patience = 5});
  ASSERT_TRUE(driver->type("1"));
  ASSERT_TRUE(driver->pressReturn());
  EXPECT_EQ(log, Log{"signed in"});
  EXPECT_TRUE(driver->tap("Sign In"));
  EXPECT_EQ(log, (Log{"signed in", "tapped Sign In"}));

  // A button that comes later, disabled at first, is waited for and tapped once enabled.
  log.clear();
  auto pay = std::make_shared<Button>(Rect(10, 280, 300, 40));
  pay->setTitle("Pay");
  pay->addTarget(nullptr, [this](Control&) { log.push_back("paid"); }, kControlEventTouchUpInside);
  DispatchQueue::main().after(2, [this, pay] {
    pay->setEnabled(false);
    scroll->addSubview(pay);
    DispatchQueue::main().after(1, [pay] { pay->setEnabled(true); });
  });
  const double before = Clock::current().monotonicTime();
  EXPECT_TRUE(driver->tap("Pay"));
  EXPECT_EQ(log, Log{"paid"});
  EXPECT_GE(Clock::current().monotonicTime() - before, 3);
  EXPECT_EQ(driver->lastFailure(), "");

  // What never comes, or stays disabled, is reported after the patience, and nothing is touched.
  driver->actAsCustomer({.pause = 0, .keyInterval = 0, .patience = 1});
  log.clear();
  pay->setEnabled(false);
  EXPECT_FALSE(driver->tap("Nowhere"));
  EXPECT_EQ(driver->lastFailure(), "nothing on the screen shows \"Nowhere\"");
  EXPECT_FALSE(driver->tap("Pay"));
  EXPECT_EQ(driver->lastFailure(), "\"Pay\" is disabled");
  EXPECT_TRUE(log.empty());
  field->resignFirstResponder();
  EXPECT_FALSE(driver->type("x"));
  EXPECT_EQ(driver->lastFailure(), "no field is being typed into");
}

}  // namespace
}  // namespace quor::platform
