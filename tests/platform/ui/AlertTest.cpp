/*
 * Puts up alert views, action sheets and alert controllers, answers them through a UIDriver, and
 * checks what delegates and handlers hear, which touches reach the screen below and who gets the
 * keys. Callbacks are written as strings into lists, so a single comparison covers their order and
 * arguments. A test puts an alert up, presses a button by its title, then looks at the lists and
 * at the shared AlertStack and Keyboard. That state is reached through shared objects rather than
 * the fixture, so the keyboard test puts its focus and observers back after each round.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

// Turns each callback into "what tag index", so a press of the second button on the alert tagged
// 22 reads "clicked 22 1". Sheet entries have their own prefix, which lets one recorder serve both
// kinds.
struct Recorder : AlertViewDelegate, ActionSheetDelegate {
  std::vector<std::string> calls;
  void alertViewClickedButtonAtIndex(AlertView& a, long i) override { add("clicked", a.tag(), i); }
  void alertViewWillDismissWithButtonIndex(AlertView& a, long i) override { add("willDismiss", a.tag(), i); }
  void alertViewDidDismissWithButtonIndex(AlertView& a, long i) override { add("didDismiss", a.tag(), i); }
  void actionSheetClickedButtonAtIndex(ActionSheet& s, long i) override { add("sheetClicked", s.tag(), i); }
  void actionSheetDidDismissWithButtonIndex(ActionSheet& s, long i) override { add("sheetDidDismiss", s.tag(), i); }
  void add(const std::string& what, std::int64_t tag, long index) {
    calls.push_back(what + " " + std::to_string(tag) + " " + std::to_string(index));
  }
};

// An empty list shows that an alert neither ended the field's editing nor let a return key through
// to it.
struct FieldWatcher : TextFieldDelegate {
  std::vector<std::string> calls;
  void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
  bool textFieldShouldReturn(TextField&) override {
    calls.push_back("shouldReturn");
    return true;
  }
};

class AlertTest : public testing::QuorTest {
 protected:
  // Held strongly by the fixture: an alert accepts its delegate as a std::weak_ptr, which alone
  // would not keep the recorder alive.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<AlertView> cancelAlert() {
    auto alert = std::make_shared<AlertView>("", "Are you sure you want to cancel the payment and go back?", recorder,
                                             "Cancel", std::vector<std::string>{"OK"});
    // The tag comes back in the middle of each recorded string, and so ties a callback to this
    // alert.
    alert->setTag(22);
    return alert;
  }
};

// Cancel takes index 0 and the other buttons follow from 1, so pressing "OK" must report 1 in all
// three callbacks. The click comes first, while the dismissal is still ahead.
TEST_F(AlertTest, PressedButtonTellsDelegateTheIndexThenDismisses) {
  UIDriver driver;
  driver.setRootViewController(std::make_shared<ViewController>());
  auto alert = cancelAlert();
  alert->show();
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  ASSERT_EQ(AlertStack::shared().top().get(), alert.get());

  // The clock is not advanced here: the whole dismissal has been reported by the time the press
  // returns.
  EXPECT_TRUE(driver.chooseAlertButton("OK"));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 22 1", "willDismiss 22 1", "didDismiss 22 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(AlertStack::shared().visible().empty());
  // With the stack empty there is no button left to press, so a second answer fails instead of
  // reaching the old alert.
  EXPECT_FALSE(driver.chooseAlertButton("OK"));
}

TEST_F(AlertTest, DismissInCodeDoesNotReportAClick) {
  UIDriver driver;
  auto alert = cancelAlert();
  alert->show();
  // The index given here is passed on to both dismiss callbacks, but "clicked" is missing because
  // no button was pressed.
  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willDismiss 22 0", "didDismiss 22 0"}));
  // A delegate cleared first hears nothing at all.
  recorder->calls.clear();
  auto second = cancelAlert();
  second->show();
  // Cleared after the alert is shown, so the delegate in force at dismissal is what counts. The
  // recorder itself is still alive, so the silence comes from the clearing.
  second->setDelegate({});
  second->dismissWithClickedButtonIndex(0, true);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(AlertTest, AlertBlocksTouchesToTheScreenBelow) {
  UIDriver driver;
  auto screen = std::make_shared<ViewController>();
  driver.setRootViewController(screen);
  auto button = std::make_shared<Button>(Rect(0, 300, 375, 60));
  button->setTitle("Pay");
  int taps = 0;
  button->addTarget(
      nullptr, [&](Control&) { ++taps; }, kControlEventTouchUpInside);
  screen->view()->addSubview(button);
  auto alert = cancelAlert();
  alert->show();
  // The same tap is made before and after the alert is answered. That the second one counts shows
  // the first was stopped by the alert and not by the button's place or setup.
  EXPECT_FALSE(driver.tap(button));
  EXPECT_EQ(taps, 0);
  driver.chooseAlertButton("Cancel");
  EXPECT_TRUE(driver.tap(button));
  EXPECT_EQ(taps, 1);
}

// The order is destructive, others, cancel: with one other button the indexes are 0, 1 and 2, so
// cancel is last here, unlike the alert view's cancel at 0.
TEST_F(AlertTest, ActionSheetOrdersDestructiveOthersCancel) {
  UIDriver driver;
  auto sheet = std::make_shared<ActionSheet>("", recorder, "Cancel", "Terms of Service",
                                             std::vector<std::string>{"Privacy Policy"});
  sheet->setTag(12345);
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Privacy Policy");
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  sheet->showInView(driver.window());
  // A tap above the sheet lands on the sheet's superview (a screen can close the sheet there).
  auto hit = driver.tapAt({10, 10});
  EXPECT_EQ(hit, sheet->superview());
  EXPECT_TRUE(driver.chooseAlertButton("Privacy Policy"));
  // Two entries are the full list, since the recorder overrides no will-dismiss callback for
  // sheets.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sheetClicked 12345 1", "sheetDidDismiss 12345 1"}));
}

TEST_F(AlertTest, AlertControllerDismissesThenRunsTheHandler) {
  UIDriver driver;
  auto screen = std::make_shared<ViewController>();
  driver.setRootViewController(screen);
  auto alert = AlertController::alertControllerWithTitle("Session Expired", "Timed out", AlertControllerStyle::Alert);
  // Starts as true so that the test fails both when the handler runs too early and when it never
  // runs.
  bool presentedWhenHandled = true;
  alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [&](AlertAction&) {
    presentedWhenHandled = screen->presentedViewController() != nullptr;
  }));
  screen->presentViewController(alert, true);
  // Lets the animated presentation finish before the window and the stack are looked at.
  advance(kTransitionDuration);
  // The presenter stays in the window under an alert.
  EXPECT_NE(screen->view()->window(), nullptr);
  // A controller in the alert style joins the same stack as alert views, which is why the driver
  // can press its button by title.
  EXPECT_EQ(AlertStack::shared().visible().size(), 1u);
  EXPECT_TRUE(driver.chooseAlertButton("OK"));
  EXPECT_FALSE(presentedWhenHandled);
  EXPECT_TRUE(AlertStack::shared().visible().empty());
}

TEST_F(AlertTest, SheetOnPadWithoutAnchorIsShownCentredInsteadOfFailing) {
  // Set before the driver and the screen are made, so that everything after it runs on a pad.
  Device::setProfile(DeviceProfile::pad());
  UIDriver driver;
  auto screen = std::make_shared<ViewController>();
  driver.setRootViewController(screen);
  auto sheet = AlertController::alertControllerWithTitle(std::nullopt, std::nullopt, AlertControllerStyle::ActionSheet);
  sheet->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel));
  screen->presentViewController(sheet, false);
  // Nothing gave the sheet an anchor, so the flag must be set, and the sheet must still count as
  // presented.
  EXPECT_TRUE(sheet->presentedWithoutAnchor());
  EXPECT_EQ(screen->presentedViewController(), sheet);
}

// Each kind of alert takes the keyboard while it is up: the field behind keeps its focus (no end of
// editing) but no key reaches it, not a typed character, backspace, return or paste; the keyboard
// goes down and comes back for the field once the last alert is answered.
TEST_F(AlertTest, EachKindOfAlertTakesTheKeyboardUntilTheLastIsAnswered) {
  // One row of the table: how to put up two alerts, and the button titles that answer them, top
  // one first.
  struct Kind {
    const char* name;
    std::function<void(ViewController&)> show;  // two alerts of the kind, over the screen
    const char* newer;                          // the newer alert's button, then the older's
    const char* older;
  };
  auto alertViews = [this](ViewController&) {
    for (const char* title : {"Save changes?", "Session Expired"}) {
      // The title is also the button's title, which lets the test choose which of the two alerts
      // to answer.
      auto alert = std::make_shared<AlertView>(title, "", recorder, std::nullopt, std::vector<std::string>{title});
      alert->show();
    }
  };
  auto sheets = [this](ViewController& screen) {
    for (const char* title : {"Edit this card", "Delete this card"}) {
      // Both sheets have a "Cancel" button, so the test answers them by their other button, whose
      // title is unique.
      auto sheet = std::make_shared<ActionSheet>("", recorder, "Cancel", std::nullopt, std::vector<std::string>{title});
      sheet->showInView(screen.view());
    }
  };
  auto controllers = [](ViewController& screen) {
    auto older = AlertController::alertControllerWithTitle("Save changes?", "", AlertControllerStyle::Alert);
    older->addAction(AlertAction::actionWithTitle("No", AlertActionStyle::Cancel));
    screen.presentViewController(older, false);
    // One presentation at a time: the newer alert is an alert view over it.
    auto newer = std::make_shared<AlertView>("Session Expired", "", std::weak_ptr<AlertViewDelegate>(), std::nullopt,
                                             std::vector<std::string>{"OK"});
    newer->show();
  };
  const Kind kinds[] = {{"alert views", alertViews, "Session Expired", "Save changes?"},
                        {"action sheets", sheets, "Delete this card", "Edit this card"},
                        {"alert controller", controllers, "OK", "No"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    UIDriver driver;
    auto screen = std::make_shared<ViewController>();
    driver.setRootViewController(screen);
    auto field = std::make_shared<TextField>(Rect(10, 100, 300, 40));
    auto watcher = std::make_shared<FieldWatcher>();
    field->setDelegate(watcher);
    screen->view()->addSubview(field);
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(driver.type("4111"));
    // Observed only after the field was tapped and typed into, so the notifications from the
    // keyboard first coming up are not in the list. The list's address serves as the observer's
    // identity.
    std::vector<std::string> keyboard;
    for (const char* name : {kKeyboardWillHideNotification, kKeyboardDidHideNotification,
                             kKeyboardWillShowNotification, kKeyboardDidShowNotification})
      NotificationCenter::defaultCenter().addObserver(&keyboard, name,
                                                      [&keyboard, name](const Notification&) { keyboard.push_back(name); });

    kind.show(*screen);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_TRUE(field->isFirstResponder()) << "the field keeps its focus behind the alert";
    EXPECT_FALSE(driver.type("2222"));
    EXPECT_FALSE(driver.deleteBackward());
    EXPECT_FALSE(driver.paste("9"));
    EXPECT_FALSE(driver.pressReturn());
    // Holds the reason for the latest refusal, here the return key.
    EXPECT_EQ(driver.lastFailure(), "an alert has the keyboard");
    EXPECT_EQ(field->storedText(), "4111");
    EXPECT_TRUE(watcher->calls.empty()) << "no end of editing, no return asked";

    // The newer alert must go first. One answer is not enough to give the keyboard back, since the
    // older alert is still up.
    ASSERT_TRUE(driver.chooseAlertButton(kind.newer));
    EXPECT_FALSE(Keyboard::shared().isVisible()) << "the older alert still has it";
    EXPECT_FALSE(driver.type("2"));
    ASSERT_TRUE(driver.chooseAlertButton(kind.older));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_TRUE(driver.type("2222"));
    // The refused "2222", "9" and "2" were dropped, not queued: only the "4111" from before and
    // the "2222" typed after the last answer are there.
    EXPECT_EQ(field->storedText(), "41112222");
    // One hide and one show for two alerts: the second alert does not hide the keyboard again, and
    // the first answer does not bring it back.
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillHideNotification, kKeyboardDidHideNotification,
                                                  kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
    // The callback holds a reference to a list that dies with this round, so it must be gone
    // before then. Removing it before the field gives up its focus also keeps later notifications
    // out of the list.
    NotificationCenter::defaultCenter().removeObserver(&keyboard);
    // The next kind starts with a new driver and field, so this one must not keep the focus.
    field->resignFirstResponder();
  }
}

// An alert controller's own field takes the keys while the alert is up.
TEST_F(AlertTest, AnAlertsOwnFieldTakesTheKeys) {
  UIDriver driver;
  auto screen = std::make_shared<ViewController>();
  driver.setRootViewController(screen);
  auto behind = std::make_shared<TextField>(Rect(10, 300, 300, 40));
  screen->view()->addSubview(behind);
  // Gives the field behind the focus first, so that keys going to the wrong place would show up in
  // its text.
  ASSERT_TRUE(driver.tap(behind));
  auto alert = AlertController::alertControllerWithTitle("Nickname", "", AlertControllerStyle::Alert);
  alert->addTextFieldWithConfigurationHandler([](TextField& field) { field.setPlaceholder("Nickname"); });
  alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default));
  screen->presentViewController(alert, false);
  ASSERT_TRUE(driver.tap("Nickname"));
  // The keyboard may be up during an alert when the field being edited belongs to that alert.
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_TRUE(driver.type("Groceries"));
  EXPECT_EQ(alert->textFields().front()->storedText(), "Groceries");
  EXPECT_EQ(behind->storedText(), "");
}

}  // namespace
}  // namespace quor::platform
