/*
 * Checks the shared screen fixture itself: show() and push() have to build a stack that the dump
 * can describe, and a tap on the cross answered with OK has to travel from the bar through the
 * screen to the merchant and the log.
 */
#include <memory>
#include <optional>
#include <string>

#include "records/QuorLibraryDelegate.h"
#include "session/QSDKManager.h"
#include "tests/support/ScreenTest.h"
#include "ui/QViewController.h"

namespace quor {
namespace {

class StepScreen : public QViewController {
 public:
  std::optional<std::string> accessibilityScreenName() override { return std::string("Step"); }
};

class FixtureMerchant : public QuorLibraryDelegate {
 public:
  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return nullptr; }
  std::int32_t quorServer() override { return 2; }
  void checkoutCancelled() override { ++cancelled; }
  int cancelled = 0;
};

class ScreenTestFixtureTest : public testing::ScreenTest {};

// The fixture presents the checkout's container over the merchant's screen, as a checkout does.
TEST_F(ScreenTestFixtureTest, ShowsTheCheckoutOverTheMerchantScreen) {
  show<StepScreen>();
  push(std::make_shared<StepScreen>());
  expectDumpMatches("fixture_two_screens.txt");
}

TEST_F(ScreenTestFixtureTest, CancelThroughTheBarReachesTheMerchant) {
  auto merchant = std::make_shared<FixtureMerchant>();
  // Registered before the tap, so the cancel has a merchant to tell.
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  auto screen = show<StepScreen>();
  screen->setCurrentAbondonScreenForZNT(std::string("review"));

  ASSERT_TRUE(driver->tapRightBarButton());
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  EXPECT_EQ(merchant->cancelled, 1);
  // Guards records.back(), which needs a non-empty vector; the last record has to carry the step
  // set above.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().at("STEP"), "review");
}

}  // namespace
}  // namespace quor
