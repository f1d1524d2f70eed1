// Journeys through the password prompt that guards a card or address change of a session opened
// by fingerprint, walked as a customer: the prompt's "Forgot Password?" and every way back out of
// it leave the customer signed in on review, still asked for the password before a change.
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/ui/Label.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/TextField.h"
#include "services/QTokenManager.h"
#include "text/QLocalizedString.h"
#include "session/QSDKManager.h"
#include "tests/support/JourneyTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {
namespace {

class ReauthorizeJourneysTest : public testing::JourneyTest {
 protected:
  // A first checkout signed in by password with Touch ID allowed and paid; then a second one
  // opened by the customer's fingerprint: review, in restricted access.
  ::testing::AssertionResult reviewOpenedByFingerprint(const std::string& account = testing::kReturningCustomer) {
    auto& sensor = platform::Biometrics::shared();
    sensor.setAvailable(true);
    sensor.setEnrolled(true);
    deviceCheckedOutBefore();
    if (!openCheckout()) return ::testing::AssertionFailure() << "no first checkout";
    if (auto r = waitForScreen("QSignInViewController"); !r) return r;
    auto signIn = screen<QSignInViewController>();
    if (!typeInto(signIn->usernameField()->textField(), account) ||
        !typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword))
      return ::testing::AssertionFailure() << "the sign-in form";
    if (!signIn->storageSwitch()->isOn()) driver->tap(signIn->storageSwitch());
    driver->tap(signIn->signInButtonForNewUser());
    if (auto r = waitForAlert("Touch ID"); !r) return r;
    // The offer's button in the shop's language, or in English where the offer is not translated.
    if (!driver->chooseAlertButton(QLocalizedString::localizedStringForKey("Allow"))) driver->chooseAlertButton("Allow");
    if (auto r = waitForScreen("QReviewAndContinueViewController"); !r) return r;
    driver->tap(screen<QReviewAndContinueViewController>()->continueButton());
    if (auto r = waitForOutcome(); !r) return r;

    merchant->events.clear();
    sensor.scriptAnswer(std::nullopt);  // the finger is recognised
    if (!openCheckout()) return ::testing::AssertionFailure() << "no second checkout";
    if (auto r = waitForScreen("QReviewAndContinueViewController"); !r) return r;
    if (!QSDKManager::sharedInstance()->restrictedAccess())
      return ::testing::AssertionFailure() << "a fingerprint session is restricted";
    return ::testing::AssertionSuccess();
  }
  // The customer swipes the card carousel to its add tile and taps it.
  ::testing::AssertionResult tapAddCard() {
    auto review = screen<QReviewAndContinueViewController>();
    if (!review) return ::testing::AssertionFailure() << "not on review: " << topScreenName();
    auto carousel = review->paymentCarousel();
    const auto last = carousel->numberOfItems() - 1;
    for (int swipes = 0; swipes < 8 && carousel->currentIndex() != last; ++swipes) {
      driver->drag(carousel, -carousel->frame().width() / 2, 0, {.seconds = 0.3, .steps = 8, .rest = 0.2});
      driver->advance(1);
    }
    if (carousel->currentIndex() != last)
      return ::testing::AssertionFailure() << "the add tile not in front: " << carousel->currentIndex() << " of " << last;
    if (!driver->tap(carousel->viewForIndex(last))) return ::testing::AssertionFailure() << "the add tile out of reach";
    return ::testing::AssertionSuccess();
  }
  // Review, signed in, the fingerprint session's restriction and token as before.
  void expectSignedInAndRestrictedOnReview(const std::optional<std::string>& token) {
    auto sdk = QSDKManager::sharedInstance();
    EXPECT_EQ(topScreenName(), "QReviewAndContinueViewController");
    EXPECT_EQ(sdk->currentSDKStatus(), QSessionController::kStatusActive);
    EXPECT_TRUE(sdk->restrictedAccess());
    EXPECT_EQ(QTokenManager::sharedInstance()->accessToken(), token);
  }
};

// "Forgot Password?" on the prompt, a code sent, then the customer changes their mind: back from
// the code screen (with no challenge), or after a code that asked for a challenge, back from the
// options three times. Either way review is as it was, and the next change asks again.
TEST_F(ReauthorizeJourneysTest, ForgotPasswordAbandonedLeavesTheSessionAsItWas) {
  for (const bool challenged : {false, true}) {
    SCOPED_TRACE(challenged ? "code with a challenge" : "code screen");
    ASSERT_TRUE(reviewOpenedByFingerprint());
    const auto token = QTokenManager::sharedInstance()->accessToken();
    ASSERT_TRUE(token);
    ASSERT_TRUE(tapAddCard());
    ASSERT_TRUE(waitForScreen("QReauthorizeSignInViewController"));
    ASSERT_TRUE(driver->tap(screen<QReauthorizeSignInViewController>()->signinForgotPasswordButton()));
    ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
    auto email = screen<QOTPEnterEmailViewController>();
    if (email->enterEmailField()->getAnswer().empty()) {
      ASSERT_TRUE(typeInto(email->enterEmailField()->textField(), testing::kReturningCustomer));
    }
    ASSERT_TRUE(driver->tap(email->sendCodeButton()));
    ASSERT_TRUE(waitForScreen("QOTPEnterCodeViewController"));
    EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), QSessionController::kStatusActive)
        << "a signed-in session stays signed in while a code is on its way";
    int backs = 2;
    if (challenged) {
      sandbox->withState([](nlohmann::json& state) {
        auto& account = state["credentials"]["accounts"][testing::kReturningCustomer];
        account["signIn"] = "CHALLENGE";
        account["challenge"] = "questions";
      });
      auto code = screen<QOTPEnterCodeViewController>();
      ASSERT_TRUE(typeInto(code->enterCodeField()->textField(), mailedCode("reset")));
      ASSERT_TRUE(driver->tap(code->sendCodeButton()));
      ASSERT_TRUE(waitForScreen("QStepupOptionsViewController"));
      backs = 3;
    }
    for (int i = 0; i < backs; ++i) {
      ASSERT_TRUE(driver->tapLeftBarButton()) << "back " << i + 1;
      driver->advance(1);
    }
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    expectSignedInAndRestrictedOnReview(token);
    // The next change asks for the password again; the customer leaves it and pays.
    ASSERT_TRUE(tapAddCard());
    ASSERT_TRUE(waitForScreen("QReauthorizeSignInViewController"));
    ASSERT_TRUE(driver->tapLeftBarButton());
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    ASSERT_TRUE(driver->tap(screen<QReviewAndContinueViewController>()->continueButton()));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(merchant->events.back(), "success");
    TearDown();
    SetUp();
  }
}

// Back from the code screen that the prompt's "Forgot Password?" led to, at every moment of the
// code screen's banner and after a long look: the prompt answers the bar again, its cross asks to
// cancel, and its way back returns to review, where the customer pays in the end.
TEST_F(ReauthorizeJourneysTest, ThePromptsBarWorksAfterBackFromTheCodeScreen) {
  ASSERT_TRUE(reviewOpenedByFingerprint());
  for (const double look : pausesAcross(3)) {
    SCOPED_TRACE(look);
    ASSERT_TRUE(tapAddCard());
    ASSERT_TRUE(waitForScreen("QReauthorizeSignInViewController"));
    ASSERT_TRUE(driver->tap(screen<QReauthorizeSignInViewController>()->signinForgotPasswordButton()));
    ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
    driver->advance(1);
    ASSERT_TRUE(driver->tap(screen<QOTPEnterEmailViewController>()->sendCodeButton()));
    ASSERT_TRUE(driver->waitFor([&] { return topScreenName() == "QOTPEnterCodeViewController"; }));
    driver->advance(look);
    ASSERT_TRUE(driver->tapLeftBarButton());
    driver->advance(1);
    ASSERT_TRUE(waitForScreen("QReauthorizeSignInViewController"));
    ASSERT_TRUE(driver->tapRightBarButton());
    ASSERT_TRUE(waitForAlert()) << "the cancel question";
    EXPECT_EQ(alertMessage(), "Are you sure you want to cancel the payment and go back?");
    ASSERT_TRUE(driver->chooseAlertButton("Cancel"));
    ASSERT_TRUE(driver->tapLeftBarButton());
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  }
  ASSERT_TRUE(driver->tap(screen<QReviewAndContinueViewController>()->continueButton()));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events.back(), "success");
}

// The prompt's explanation stands under its heading and above the user name, where the customer
// reads it without scrolling, in English and in French.
TEST_F(ReauthorizeJourneysTest, ThePromptsExplanationStandsUnderItsHeading) {
  struct Case {
    const char* account;
    const char* explanation;
  } cases[] = {{testing::kReturningCustomer, "For your security, please sign in to your Quor Riduvori account to continue"},
               {"camille.dubois@example.com",
                "Pour votre sécurité, veuillez vous connecter à votre compte Quor Riduvori pour continuer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    ASSERT_TRUE(reviewOpenedByFingerprint(c.account));
    ASSERT_TRUE(tapAddCard());
    ASSERT_TRUE(waitForScreen("QReauthorizeSignInViewController"));
    auto prompt = screen<QReauthorizeSignInViewController>();
    auto explanation = std::dynamic_pointer_cast<platform::Label>(driver->findByText(c.explanation));
    ASSERT_TRUE(explanation) << driver->describe();
    auto top = [](const std::shared_ptr<platform::View>& v) { return v->convertRectToView(v->bounds(), nullptr).y(); };
    auto bottom = [](const std::shared_ptr<platform::View>& v) { return v->convertRectToView(v->bounds(), nullptr).maxY(); };
    EXPECT_GT(explanation->frame().height(), 0) << "as tall as its text";
    EXPECT_GE(top(explanation), bottom(prompt->returningSigninHeader())) << "under the heading";
    EXPECT_LE(bottom(explanation), top(prompt->usernameField())) << "above the user name";
    EXPECT_LE(bottom(explanation), bottom(prompt->scrollView())) << "in sight without scrolling";
    ASSERT_TRUE(driver->tapLeftBarButton());
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace quor
