/*
 * Drives the shared loading overlay through show and hide requests and checks its request count,
 * its place in the window and whether the window takes touches. A plain root screen goes up first,
 * since the overlay is judged by being a direct child of that driver's window. The tests fetch the
 * overlay through its shared instance and expect its count to start from zero. Time moves only
 * through advance(), which lets them look at the fade before, during and after its 0.1 s.
 */
#include <memory>

#include <gmock/gmock.h>

#include "platform/base/Device.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "session/QSDKManager.h"
#include "tests/support/QuorTest.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNavigationController.h"

namespace quor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class QLoadingViewControllerTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    driver.setRootViewController(std::make_shared<platform::ViewController>());
  }
  // Asks for the view only if it is loaded, so the check itself never creates the overlay. A view
  // that was never loaded, or that sits anywhere but directly on the window, counts as not shown.
  bool overlayShown() {
    auto overlay = QLoadingViewController::sharedInstance()->viewIfLoaded();
    return overlay && overlay->superview() == driver.window();
  }
  bool windowTakesTouches() { return driver.window()->isUserInteractionEnabled(); }

  platform::UIDriver driver;
};

TEST_F(QLoadingViewControllerTest, OverlappingRequestsKeepTheOverlayUntilTheLastEnds) {
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  spinner->showSpinner();
  // Requests are counted, not merged: two shows need two hides.
  EXPECT_EQ(spinner->spinnerLoadCount(), 2);
  EXPECT_TRUE(overlayShown());
  EXPECT_FALSE(windowTakesTouches());
  EXPECT_TRUE(spinner->activityIndicator()->isAnimating());
  EXPECT_THAT(driver.describe(), HasSubstr("overlays:"));

  spinner->hideSpinner();
  // The first hide only takes the count from 2 to 1, so the overlay and the block on touches must
  // both stay.
  EXPECT_EQ(spinner->spinnerLoadCount(), 1);
  EXPECT_TRUE(overlayShown());
  EXPECT_FALSE(windowTakesTouches());

  spinner->hideSpinner();
  EXPECT_EQ(spinner->spinnerLoadCount(), 0);
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(windowTakesTouches());
  EXPECT_FALSE(spinner->activityIndicator()->isAnimating());
  EXPECT_THAT(driver.describe(), Not(HasSubstr("overlays:")));
}

TEST_F(QLoadingViewControllerTest, HideRightAfterShowRemovesItMidFade) {
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  // Half of the 0.1 s fade has run, so the hide meets an overlay that is still appearing.
  advance(0.05);
  spinner->hideSpinner();
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(windowTakesTouches());
  advance(0.1);  // the fade's end changes nothing
  EXPECT_FALSE(overlayShown());
  EXPECT_TRUE(windowTakesTouches());
}

TEST_F(QLoadingViewControllerTest, UnbalancedHideLeavesTheCountAtZero) {
  auto spinner = QLoadingViewController::sharedInstance();
  // A hide with no show before it must not take the count to -1, or the next show would reach 0
  // instead of 1.
  spinner->hideSpinner();
  EXPECT_EQ(spinner->spinnerLoadCount(), 0);
  EXPECT_TRUE(windowTakesTouches());
  spinner->showSpinner();
  EXPECT_EQ(spinner->spinnerLoadCount(), 1);
  EXPECT_TRUE(overlayShown());
}

TEST_F(QLoadingViewControllerTest, SpinnerIsLabelledAfterTheFadeAndFocusedWithVoiceOver) {
  driver.setVoiceOverRunning(true);
  platform::Accessibility::clearLog();
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  // The alpha already reads 1 although no time has passed, so it can't tell whether the fade is
  // over. The label is the sign of that: it stays empty until the fade ends.
  EXPECT_DOUBLE_EQ(spinner->view()->alpha(), 1);
  EXPECT_EQ(spinner->activityIndicator()->accessibilityLabel(), "");
  advance(0.1);
  EXPECT_EQ(spinner->activityIndicator()->accessibilityLabel(), "Loading");
  EXPECT_EQ(spinner->activityIndicator()->accessibilityHint(), "We are processing your request.");
  auto log = platform::Accessibility::log();
  // The log was cleared before the show, so this single entry comes from the spinner.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, platform::AccessibilityNotification::ScreenChanged);
  EXPECT_EQ(log[0].element.lock(), spinner->activityIndicator());
}

TEST_F(QLoadingViewControllerTest, SelfDestructStartsAFreshOverlay) {
  // Holding the first instance keeps its address in use, so the comparison below can't be upset by
  // a new object made at the same place.
  auto first = QLoadingViewController::sharedInstance();
  first->showSpinner();
  QLoadingViewController::selfDestruct();
  auto second = QLoadingViewController::sharedInstance();
  EXPECT_NE(first, second);
  EXPECT_EQ(second->spinnerLoadCount(), 0);
}

TEST_F(QLoadingViewControllerTest, OverlayIsCentredOnTheWindow) {
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  EXPECT_EQ(spinner->view()->center(), driver.window()->center());
}

TEST_F(QLoadingViewControllerTest, OnPadOverlayCoversTheFormSheetAndBar) {
  platform::Device::setProfile(platform::DeviceProfile::pad());
  auto nav = QViewController::baseNavigationController();
  nav->setViewControllers({std::make_shared<QViewController>()});
  driver.setRootViewController(nav);
  auto manager = QSDKManager::sharedInstance();
  manager->setNavVC(nav);
  manager->setSdkPresented(true);
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  // The height is 568 + 64 = 632, the form sheet and the bar together, while the centre is still
  // that of the whole window.
  EXPECT_EQ(spinner->view()->frame().size, (platform::Size{375, 568 + 64}));
  EXPECT_EQ(spinner->view()->center(), driver.window()->center());
}

}  // namespace
}  // namespace quor
