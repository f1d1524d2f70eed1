// Journeys through 3-D Secure: the real review screen and the real 3-D Secure screen together,
// from "Pay" to the issuer's page and back, and what the merchant hears.
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "tests/journeys/CheckoutJourney.h"

namespace quor {
namespace {

using testing::CheckoutJourney;
namespace routes = sandbox::routes;

constexpr const char* kIssuerCouldNotAuthenticate =
    "Sorry, your financial institution was unable to authenticate your card. For your security, please use another "
    "card.";

class ThreeDSJourneysTest : public CheckoutJourney {
 protected:
  void SetUp() override {
    CheckoutJourney::SetUp();
    payOnReviewAndShip();
    ASSERT_TRUE(askForThreeDSecure());
  }
  // Signs in, taps "Pay" and waits for the issuer's page.
  ::testing::AssertionResult payIntoThreeDSecure() {
    if (auto signedIn = signInToReview(); !signedIn) return signedIn;
    if (!driver->tap(review()->continueButton())) return ::testing::AssertionFailure() << "\"Pay\" out of reach";
    return waitForIssuerPage();
  }
  std::string intentPath() { return "/wallet-services-web/xo/intent/" + review()->intentId().value_or(""); }
  std::vector<std::string> stack() {
    std::vector<std::string> names;
    if (auto nav = review() ? review()->navigationController() : nullptr) {
      for (const auto& screen : nav->viewControllers()) names.push_back(screen->className());
    }
    return names;
  }
  std::string frontBanner() {
    auto tile = std::dynamic_pointer_cast<QCarouselPIView>(frontTile(*review()->paymentCarousel()));
    return tile ? tile->errorMessage() : "no tile";
  }
};

const std::vector<std::string> kReviewStack = {"QSignInViewController", "QReviewAndContinueViewController"};

TEST_F(ThreeDSJourneysTest, APassedCheckPaysAndTheMerchantGetsTheSummary) {
  ASSERT_TRUE(payIntoThreeDSecure());
  const std::string intent = review()->intentId().value_or("");
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomePass));
  ASSERT_TRUE(waitForOutcome());
  ASSERT_EQ(merchant->events, std::vector<std::string>{"success"});
  EXPECT_EQ(merchant->summaries[0]->callId, intent);
  EXPECT_EQ(merchant->summaries[0]->encPaymentData, "enc-data-" + intent);
  auto update = sandbox->lastRequestTo("/wallet-services-web/xo/intent/" + intent);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->jsonBody().value("paResPayload", ""), routes::threeDSPassResult("pareq-" + intent));
  EXPECT_EQ(topScreenName(), "") << "the checkout is closed";
}

// The issuer refuses ("fail", 100012) or denies ("deny", 100013): the 3-D Secure screen goes,
// the card is disabled for this checkout and the customer is asked to use another one.
TEST_F(ThreeDSJourneysTest, TheIssuersRefusalDisablesTheCardAndAsksForAnother) {
  for (const char* outcome : {routes::kThreeDSOutcomeFail, routes::kThreeDSOutcomeDeny}) {
    SCOPED_TRACE(outcome);
    if (merchant->events.empty() && !review()) {
      ASSERT_TRUE(payIntoThreeDSecure());
    } else {
      // The same checkout, the next usable card.
      auto carousel = review()->paymentCarousel();
      ASSERT_TRUE(swipeTo(*carousel, carousel->currentIndex() - 1));
      ASSERT_TRUE(driver->tap(review()->continueButton()));
      ASSERT_TRUE(waitForIssuerPage());
    }
    ASSERT_TRUE(answerIssuer(outcome));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), kIssuerCouldNotAuthenticate);
    ASSERT_TRUE(driver->chooseAlertButton("OK"));
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    EXPECT_EQ(stack(), kReviewStack);
    EXPECT_EQ(frontBanner(), "Not available to use.");
    EXPECT_FALSE(review()->continueButton()->isEnabled());
  }
  EXPECT_TRUE(merchant->events.empty());
}

// What a merchant's developer does to see a refusal: types the sandbox issuer's refusing code.
TEST_F(ThreeDSJourneysTest, TheSandboxIssuersRefusingCodeRefuses) {
  ASSERT_TRUE(payIntoThreeDSecure());
  ASSERT_TRUE(driver->submitWebForm({{"code", routes::kThreeDSRefusingCode}}));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), kIssuerCouldNotAuthenticate);
  EXPECT_TRUE(merchant->events.empty());
}

// The issuer's post carries no result (the customer gave up there): nothing goes to the service,
// and the customer is on the failure path at once.
TEST_F(ThreeDSJourneysTest, NoResultFromTheIssuerEndsAsFailedWithoutARequest) {
  ASSERT_TRUE(payIntoThreeDSecure());
  ASSERT_EQ(intentUpdates(), 1u);
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomeAbandon));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage(), kIssuerCouldNotAuthenticate);
  EXPECT_EQ(intentUpdates(), 1u) << "no update without a result";
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_EQ(frontBanner(), "Not available to use.");
  EXPECT_TRUE(merchant->events.empty());
}

// Any other failure of the update after the check: the 3-D Secure screen goes first, then the
// central presenter says what happened; the card stays usable for another try.
TEST_F(ThreeDSJourneysTest, AnotherFailureAfterTheCheckIsShownByThePresenter) {
  ASSERT_TRUE(payIntoThreeDSecure());
  sandbox->answerNext(intentPath(), 500, R"({"responseStatus":{"code":"QMG-00500","status":"500"}})");
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomePass));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(stack(), kReviewStack);
  EXPECT_NE(alertMessage(), kIssuerCouldNotAuthenticate);
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  EXPECT_EQ(frontBanner(), "");
  EXPECT_TRUE(review()->continueButton()->isEnabled());
  ASSERT_TRUE(driver->tap(review()->continueButton())) << "the customer tries again";
  ASSERT_TRUE(waitForIssuerPage());
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomePass));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

// The service asks for 3-D Secure once more after a passed check: a fresh 3-D Secure screen takes
// the spent one's place (Back leads to review, not to a page that has answered).
TEST_F(ThreeDSJourneysTest, ASecondChallengeReplacesTheSpentScreen) {
  ASSERT_TRUE(payIntoThreeDSecure());
  auto spent = screen<QThreeDSAuthenticationViewController>();
  const std::string intent = review()->intentId().value_or("");
  sandbox->answerNext(intentPath(), 200,
                      nlohmann::json({{"intentId", intent},
                                      {"threeDSRequired", true},
                                      {"threeDSData", {{"acsURL", issuer->baseURL() + "/acs"}, {"payload", "pareq-again"}}}})
                          .dump());
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomePass));
  ASSERT_TRUE(driver->waitFor([&] { return screen<QThreeDSAuthenticationViewController>() != spent; }));
  ASSERT_TRUE(waitForIssuerPage());
  auto expected = kReviewStack;
  expected.push_back("QThreeDSAuthenticationViewController");
  EXPECT_EQ(stack(), expected);
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomePass));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
  EXPECT_EQ(sandbox->lastRequestTo("/wallet-services-web/xo/intent/" + intent)->jsonBody().value("paResPayload", ""),
            routes::threeDSPassResult("pareq-again"));
}

// With no usable card left after the refusal, "OK" opens the card screen for a new one, and the
// card screen says why.
TEST_F(ThreeDSJourneysTest, NoUsableCardLeftOpensTheCardScreen) {
  sandbox->withState([](nlohmann::json& state) {
    auto& cards = state["customers"]["returning"]["cards"];
    cards = nlohmann::json::array({cards[0]});
  });
  ASSERT_TRUE(payIntoThreeDSecure());
  ASSERT_TRUE(answerIssuer(routes::kThreeDSOutcomeFail));
  ASSERT_TRUE(waitForAlert());
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  ASSERT_TRUE(waitForScreen("QPaymentInstrumentViewController"));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertMessage().rfind("Sorry, your current cards on file aren't eligible for this transaction.", 0), 0u);
  ASSERT_TRUE(driver->chooseAlertButton("Cancel"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
}

}  // namespace
}  // namespace quor
