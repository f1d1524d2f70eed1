// Every way a checkout that opened can end, walked as a customer: whatever the ending, the
// merchant's delegate hears of it exactly once (paid, cancelled, or failed with the error that
// ended it) and the checkout is off screen.
#include <functional>
#include <vector>

#include "flows/signin/QSignInViewController.h"
#include "platform/ui/TextField.h"
#include "services/QSignInManager.h"
#include "session/QSDKManager.h"
#include "session/QuorCheckoutButton.h"
#include "session/express/QCardArtView.h"
#include "session/express/QuorExpressCheckoutView.h"
#include "tests/journeys/CheckoutJourney.h"

namespace quor {
namespace {

constexpr const char* kEndingIntentPath = "/wallet-services-web/xo/account/ARMGUID/intent";
constexpr const char* kEndingMerchantStatusPath = "/wallet-services-web/merchant";
constexpr const char* kEndingTokenPath = "/apps/qxo-mobile/oauth2/token";

class CheckoutEndingsJourneysTest;
using Walk = std::function<::testing::AssertionResult(CheckoutEndingsJourneysTest&)>;

struct Ending {
  const char* name;
  Walk walk;
  const char* heard;  // what the merchant's delegate hears, and nothing more
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class CheckoutEndingsJourneysTest : public testing::CheckoutJourney,
                                    public ::testing::WithParamInterface<Ending> {
 public:
  // Each walk leaves the checkout about to end; the test then waits for the ending and a while more.
  static std::vector<Ending> endings();

 protected:
  // The bar's cross, then "OK" in the confirmation.
  ::testing::AssertionResult cancelByCross() {
    if (!driver->tapRightBarButton()) return ::testing::AssertionFailure() << "the cross is out of reach";
    if (auto shown = waitForAlert(); !shown) return shown;
    if (!driver->chooseAlertButton("OK")) return ::testing::AssertionFailure() << "no \"OK\" to confirm";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult openOn(const char* screenName) {
    if (!openCheckout()) return ::testing::AssertionFailure() << "no checkout screen came up";
    return waitForScreen(screenName);
  }
  ::testing::AssertionResult payAtThreeDSecure() {
    payOnReviewAndShip();
    if (!askForThreeDSecure()) return ::testing::AssertionFailure() << "no issuer";
    if (auto signedIn = signInToReview(); !signedIn) return signedIn;
    if (!driver->tap(review()->continueButton())) return ::testing::AssertionFailure() << "\"Pay\" out of reach";
    return waitForIssuerPage();
  }
  // The drop-in button in the shop's screen, tapped as soon as it shows (it is tappable from the
  // start), while the merchant-status answer is still on its way.
  ::testing::AssertionResult tapButtonBeforeTheMerchantStatus() {
    sandbox->delayNext(kEndingMerchantStatusPath, 3);
    button = QuorCheckoutButton::buttonWithFrame(platform::Rect(80, 560, 213, 47));
    button->setDelegate(merchant);
    button->setColor(QuorCheckoutButton::kColorStandard);
    shop->view()->addSubview(button);
    if (!driver->tap(button)) return ::testing::AssertionFailure() << "the button is out of reach";
    return ::testing::AssertionSuccess();
  }
  // The express panel for a remembered customer; the password typed into it and, while the
  // sign-in is on its way, the host lets go of the panel.
  ::testing::AssertionResult signInOnThePanelAndRemoveIt() {
    payOnReviewAndShip();
    deviceCheckedOutBefore();
    QSignInManager::sharedInstance()->rememberUserEmailAddress(testing::kReturningCustomer);
    auto panel = QuorExpressCheckoutView::create({0, 500, 375, 77});
    panel->setColor("standard");
    panel->setExpressCheckoutdelegate(merchant);
    shop->view()->addSubview(panel);
    if (!driver->waitFor([&] { return panel->cardArtImage() && panel->isUserInteractionEnabled(); }))
      return ::testing::AssertionFailure() << "the panel never came up";
    if (!driver->tap(panel->cardArtImage()) || !driver->waitFor([&] { return panel->cardMovedToRight(); }))
      return ::testing::AssertionFailure() << "the card did not slide";
    driver->type(testing::kSandboxPassword);
    sandbox->delayNext(kEndingTokenPath, 2);
    driver->pressReturn();
    if (!driver->waitFor([&] { return !sandbox->requestsTo(kEndingTokenPath).empty(); }))
      return ::testing::AssertionFailure() << "no sign-in was sent";
    panel->removeFromSuperview();
    return waitForScreen("QReviewAndContinueViewController");
  }
  // Left alone on review until the session times out; back at sign-in the customer signs in again.
  ::testing::AssertionResult timeOutOnReviewAndSignInAgain() {
    if (auto signedIn = signInToReview(); !signedIn) return signedIn;
    driver->advance(500);
    if (auto shown = waitForAlert("Session Expired"); !shown) return shown;
    while (alertTitle() == "Session Expired") {
      if (!driver->chooseAlertButton("OK")) return ::testing::AssertionFailure() << "no \"OK\" in the alert";
    }
    if (auto shown = waitForScreen("QSignInViewController"); !shown) return shown;
    if (!merchant->events.empty()) return ::testing::AssertionFailure() << "the time-out told the merchant";
    if (auto typed = typeSignIn(testing::kReturningCustomer, testing::kSandboxPassword); !typed) return typed;
    return waitForScreen("QReviewAndContinueViewController");
  }

  std::shared_ptr<QuorCheckoutButton> button;
};

// Walks of the fixture's own helpers, so they are written where the fixture is in reach.
std::vector<Ending> CheckoutEndingsJourneysTest::endings() {
  return {
    {"Pay",
     [](CheckoutEndingsJourneysTest& t) {
       if (auto signedIn = t.signInToReview(); !signedIn) return signedIn;
       return t.pay();
     },
     "success"},
    {"CancelOnSignUp", [](CheckoutEndingsJourneysTest& t) {
       if (auto shown = t.openOn("QSignUpViewController"); !shown) return shown;
       return t.cancelByCross();
     },
     "cancelled"},
    {"CancelOnSignIn",
     [](CheckoutEndingsJourneysTest& t) {
       t.deviceCheckedOutBefore();
       if (auto shown = t.openOn("QSignInViewController"); !shown) return shown;
       return t.cancelByCross();
     },
     "cancelled"},
    {"CancelOnTheNewCustomersCard",
     [](CheckoutEndingsJourneysTest& t) {
       if (auto shown = t.enrolToCardScreen(); !shown) return shown;
       return t.cancelByCross();
     },
     "cancelled"},
    {"CancelOnReview",
     [](CheckoutEndingsJourneysTest& t) {
       if (auto signedIn = t.signInToReview(); !signedIn) return signedIn;
       return t.cancelByCross();
     },
     "cancelled"},
    {"CancelOnTheIssuersPage",
     [](CheckoutEndingsJourneysTest& t) {
       if (auto shown = t.payAtThreeDSecure(); !shown) return shown;
       return t.cancelByCross();
     },
     "cancelled"},
    // An unknown merchant key: the checkout opened before the status answer locked the button; the
    // service then refuses the intent after sign-in.
    {"MerchantStatusRefusedAfterOpening",
     [](CheckoutEndingsJourneysTest& t) {
       t.merchant->payment->merchantInfo()->merchantAPIKey = "no-such-merchant-key";
       t.deviceCheckedOutBefore();
       if (auto tapped = t.tapButtonBeforeTheMerchantStatus(); !tapped) return tapped;
       if (auto shown = t.waitForScreen("QSignInViewController"); !shown) return shown;
       if (!t.driver->waitFor([&] { return !t.button->isEnabled(); }))
         return ::testing::AssertionFailure()
                << "the button did not lock; merchant status " << QSDKManager::sharedInstance()->currentMerchantAPIStatus()
                << ", status requests " << t.sandbox->requestsTo(kEndingMerchantStatusPath).size();
       return t.typeSignIn(testing::kReturningCustomer, testing::kSandboxPassword);
     },
     "failed 100014"},
    {"IntentRefused",
     [](CheckoutEndingsJourneysTest& t) {
       t.deviceCheckedOutBefore();
       if (auto shown = t.openOn("QSignInViewController"); !shown) return shown;
       t.sandbox->answerNext(kEndingIntentPath, 500, R"({"responseStatus":{"code":"QMG-00500","status":"500"}})");
       return t.typeSignIn(testing::kReturningCustomer, testing::kSandboxPassword);
     },
     "failed 100011"},
    // The password's token refused: the customer reads why, then leaves.
    {"TokenRefused",
     [](CheckoutEndingsJourneysTest& t) {
       t.deviceCheckedOutBefore();
       if (auto shown = t.openOn("QSignInViewController"); !shown) return shown;
       if (auto typed = t.typeSignIn(testing::kReturningCustomer, "Wrong1pass"); !typed) return typed;
       if (auto shown = t.waitForAlert(); !shown) return shown;
       if (!t.driver->chooseAlertButton("OK")) return ::testing::AssertionFailure() << "no \"OK\"";
       if (!t.merchant->events.empty()) return ::testing::AssertionFailure() << "the refusal told the merchant";
       return t.cancelByCross();
     },
     "cancelled"},
    {"SessionTimeOutThenPay",
     [](CheckoutEndingsJourneysTest& t) {
       if (auto again = t.timeOutOnReviewAndSignInAgain(); !again) return again;
       return t.pay();
     },
     "success"},
    {"HostRemovesTheExpressPanel",
     [](CheckoutEndingsJourneysTest& t) {
       if (auto shown = t.signInOnThePanelAndRemoveIt(); !shown) return shown;
       return t.pay();
     },
     "success"},
  };
}

TEST_P(CheckoutEndingsJourneysTest, TheMerchantHearsOnceOfEveryEnding) {
  const Ending& ending = GetParam();
  ASSERT_TRUE(ending.walk(*this));
  ASSERT_TRUE(waitForOutcome());
  // Long enough for any late answer or timer to tell the merchant a second time.
  driver->waitFor([] { return false; }, 10);
  EXPECT_EQ(merchant->events, std::vector<std::string>{ending.heard});
  EXPECT_EQ(topScreenName(), "") << "the checkout is off screen";
}

INSTANTIATE_TEST_SUITE_P(Endings, CheckoutEndingsJourneysTest, ::testing::ValuesIn(CheckoutEndingsJourneysTest::endings()),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quor
