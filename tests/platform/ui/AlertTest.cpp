#include <memory>
#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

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

class AlertTest : public testing::QuorTest {
 protected:
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<AlertView> cancelAlert() {
    auto alert = std::make_shared<AlertView>("", "Are you sure you want to cancel the payment and go back?", recorder,
                                             "Cancel", std::vector<std::string>{"OK"});
    alert->setTag(22);
    return alert;
  }
};

TEST_F(AlertTest, PressedButtonTellsDelegateTheIndexThenDismisses) {
  UIDriver driver;
  driver.setRootViewController(std::make_shared<ViewController>());
  auto alert = cancelAlert();
  alert->show();
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  ASSERT_EQ(AlertStack::shared().top().get(), alert.get());

  EXPECT_TRUE(driver.chooseAlertButton("OK"));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked 22 1", "willDismiss 22 1", "didDismiss 22 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(AlertStack::shared().visible().empty());
  EXPECT_FALSE(driver.chooseAlertButton("OK"));
}

TEST_F(AlertTest, DismissInCodeDoesNotReportAClick) {
  UIDriver driver;
  auto alert = cancelAlert();
  alert->show();
  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willDismiss 22 0", "didDismiss 22 0"}));
  // A delegate cleared first hears nothing at all.
  recorder->calls.clear();
  auto second = cancelAlert();
  second->show();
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
  EXPECT_FALSE(driver.tap(button));
  EXPECT_EQ(taps, 0);
  driver.chooseAlertButton("Cancel");
  EXPECT_TRUE(driver.tap(button));
  EXPECT_EQ(taps, 1);
}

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
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"sheetClicked 12345 1", "sheetDidDismiss 12345 1"}));
}

TEST_F(AlertTest, AlertControllerDismissesThenRunsTheHandler) {
  UIDriver driver;
  auto screen = std::make_shared<ViewController>();
  driver.setRootViewController(screen);
  auto alert = AlertController::alertControllerWithTitle("Session Expired", "Timed out", AlertControllerStyle::Alert);
  bool presentedWhenHandled = true;
  alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [&](AlertAction&) {
    presentedWhenHandled = screen->presentedViewController() != nullptr;
  }));
  screen->presentViewController(alert, true);
  advance(kTransitionDuration);
  // The presenter stays in the window under an alert.
  EXPECT_NE(screen->view()->window(), nullptr);
  EXPECT_EQ(AlertStack::shared().visible().size(), 1u);
  EXPECT_TRUE(driver.chooseAlertButton("OK"));
  EXPECT_FALSE(presentedWhenHandled);
  EXPECT_TRUE(AlertStack::shared().visible().empty());
}

TEST_F(AlertTest, SheetOnPadWithoutAnchorIsShownCentredInsteadOfFailing) {
  Device::setProfile(DeviceProfile::pad());
  UIDriver driver;
  auto screen = std::make_shared<ViewController>();
  driver.setRootViewController(screen);
  auto sheet = AlertController::alertControllerWithTitle(std::nullopt, std::nullopt, AlertControllerStyle::ActionSheet);
  sheet->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel));
  screen->presentViewController(sheet, false);
  EXPECT_TRUE(sheet->presentedWithoutAnchor());
  EXPECT_EQ(screen->presentedViewController(), sheet);
}

}  // namespace
}  // namespace quor::platform
