// Journeys that start on the express panel in the merchant's own screen.
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "records/QuorPaymentSummary.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/express/QCardArtView.h"
#include "session/express/QuorExpressCheckoutView.h"
#include "tests/journeys/CheckoutJourney.h"

namespace quor {
namespace {

constexpr const char* kExpressTokenPath = "/apps/qxo-mobile/oauth2/token";

class ExpressJourneysTest : public testing::CheckoutJourney {
 protected:
  // A device that checked out before and remembers the customer's user name (device facts, as
  // the panel finds them; nobody is signed in), the panel in the shop's screen.
  std::shared_ptr<QuorExpressCheckoutView> placePanelForReturningCustomer() {
    deviceCheckedOutBefore();
    QSignInManager::sharedInstance()->rememberUserEmailAddress(testing::kReturningCustomer);
    auto panel = QuorExpressCheckoutView::create({0, 500, 375, 77});
    panel->setColor("standard");
    panel->setExpressCheckoutdelegate(merchant);
    shop->view()->addSubview(panel);
    return panel;
  }
};

// The customer types the password into the panel; while the sign-in is on its way the host lets
// go of the panel (its screen changed). The checkout opens at review, the shop's window takes
// touches again, and the customer pays.
TEST_F(ExpressJourneysTest, PasswordSignInWithThePanelRemovedMidway) {
  payOnReviewAndShip();
  auto panel = placePanelForReturningCustomer();
  ASSERT_TRUE(driver->waitFor([&] { return panel->cardArtImage() && panel->isUserInteractionEnabled(); }))
      << "the merchant is active";
  ASSERT_TRUE(driver->tap(panel->cardArtImage()));
  ASSERT_TRUE(driver->waitFor([&] { return panel->cardMovedToRight(); }));
  ASSERT_EQ(driver->focusedField(), panel->passwordTextField()) << "the password field takes the keys";
  ASSERT_TRUE(driver->type(testing::kSandboxPassword));
  sandbox->delayNext(kExpressTokenPath, 2);
  ASSERT_TRUE(driver->pressReturn());
  ASSERT_TRUE(driver->waitFor([&] { return !sandbox->requestsTo(kExpressTokenPath).empty(); }));
  EXPECT_FALSE(window->isUserInteractionEnabled()) << "the shop waits for the sign-in";

  std::weak_ptr<QuorExpressCheckoutView> released = panel;
  panel->removeFromSuperview();
  panel.reset();
  ASSERT_TRUE(released.expired());

  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_TRUE(window->isUserInteractionEnabled());
  ASSERT_TRUE(pay()) << "the customer's taps reach the review screen";
  ASSERT_EQ(merchant->events, std::vector<std::string>{"success"});
  EXPECT_TRUE(merchant->summaries[0]->lastFourDigits.has_value());
}

// On a device with Touch ID, the first password sign-in from the panel asks whether to use it.
// No checkout screen is open yet: the question shows over the shop's screen, nothing is sent
// before the customer answers, and the checkout opens at review after "Allow".
TEST_F(ExpressJourneysTest, TheTouchIDQuestionShowsOverTheShopBeforeTheSignIn) {
  platform::Biometrics::shared().setAvailable(true);
  platform::Biometrics::shared().setEnrolled(true);
  payOnReviewAndShip();
  auto panel = placePanelForReturningCustomer();
  ASSERT_TRUE(driver->waitFor([&] { return panel->cardArtImage() && panel->isUserInteractionEnabled(); }));
  ASSERT_TRUE(driver->tap(panel->cardArtImage()));
  ASSERT_TRUE(driver->waitFor([&] { return panel->cardMovedToRight(); }));
  ASSERT_TRUE(driver->type(testing::kSandboxPassword));
  ASSERT_TRUE(driver->pressReturn());
  ASSERT_TRUE(waitForAlert("Touch ID"));
  EXPECT_EQ(topScreenName(), "") << "no checkout screen is open";
  EXPECT_TRUE(sandbox->requestsTo(kExpressTokenPath).empty()) << "nothing is sent before the answer";
  ASSERT_TRUE(driver->chooseAlertButton("Allow"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_TRUE(QSignInManager::sharedInstance()->getTouchIDFeatureAllowedFlag());
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());
  ASSERT_TRUE(pay());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

}  // namespace
}  // namespace quor
