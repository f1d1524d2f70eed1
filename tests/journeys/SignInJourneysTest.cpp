// Journeys into the wallet by password, walked as a customer: the merchant's entry call, the
// sign-in screen, what goes wrong on the way, and what the merchant hears at the end.
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "records/QLocaleManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/support/JourneyTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QSATextField.h"

#include <gmock/gmock.h>

namespace quor {
namespace {

constexpr const char* kPasswordGrantPath = "/apps/qxo-mobile/oauth2/token";

class SignInJourneysTest : public testing::JourneyTest {
 protected:
  // The sign-in screen of a device that checked out before.
  std::shared_ptr<QSignInViewController> openSignIn() {
    deviceCheckedOutBefore();
    EXPECT_TRUE(openCheckout());
    EXPECT_TRUE(waitForScreen("QSignInViewController"));
    return screen<QSignInViewController>();
  }
  // Pays on the review screen; answers what the merchant heard last.
  std::string payOnReview() {
    auto review = screen<QReviewAndContinueViewController>();
    if (!review || !driver->tap(review->continueButton())) return "no review screen to pay on";
    if (!waitForOutcome()) return "nothing";
    return merchant->events.back();
  }
};

// A mistyped password: the alert, then the customer taps the password field again, retypes it
// and signs in; the keyboard stays with the field the customer tapped throughout.
TEST_F(SignInJourneysTest, WrongPasswordThenRetypedSignsIn) {
  auto signIn = openSignIn();
  ASSERT_TRUE(signIn);
  auto password = signIn->passwordField()->textField();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(typeInto(password, "Wrong1pass"));
  EXPECT_TRUE(password->isFirstResponder()) << "a tap on a field keeps the keyboard on it";
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForAlert());
  ASSERT_TRUE(driver->chooseAlertButton("OK"));

  ASSERT_TRUE(typeInto(password, testing::kSandboxPassword)) << "the password field takes the focus again";
  EXPECT_EQ(password->storedText(), testing::kSandboxPassword);
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_EQ(payOnReview(), "success");
}

// A customer who asks to be remembered on a device with a fingerprint sensor is asked once
// whether to sign in with it; "Allow" keeps a refresh token for the next checkout.
TEST_F(SignInJourneysTest, RememberedOnABiometricDeviceIsAskedAboutTouchID) {
  platform::Biometrics::shared().setAvailable(true);
  platform::Biometrics::shared().setEnrolled(true);
  auto signIn = openSignIn();
  ASSERT_TRUE(signIn);
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  if (!signIn->storageSwitch()->isOn()) {
    ASSERT_TRUE(driver->tap(signIn->storageSwitch()));
  }
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForAlert("Touch ID"));
  EXPECT_EQ(topScreenName(), "QSignInViewController") << "nothing is sent before the customer answers";
  ASSERT_TRUE(driver->chooseAlertButton("Allow"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_TRUE(QSignInManager::sharedInstance()->getTouchIDFeatureAllowedFlag());
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());
  EXPECT_EQ(payOnReview(), "success");
}

// A sign-in answered only after its checkout closed (the busy overlay keeps the customer's finger
// off "Cancel" meanwhile, so the checkout is ended the way its cancel confirmation ends it) leaves
// the next checkout as it opened: nobody signed in, the device's language.
TEST_F(SignInJourneysTest, AReplyForAClosedCheckoutChangesNothingOfTheNextOne) {
  auto signIn = openSignIn();
  ASSERT_TRUE(signIn);
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), "camille.dubois@example.com"));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  sandbox->delayNext(kPasswordGrantPath, 5);
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(driver->waitFor([&] { return sandbox->lastRequestTo(kPasswordGrantPath).has_value(); }, 2));
  EXPECT_FALSE(driver->tapRightBarButton()) << "the busy overlay covers the bar";
  QSDKManager::sharedInstance()->cancelCheckout();
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events.back(), "cancelled");
  driver->advance(1);

  merchant->events.clear();
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  const auto language = QLocaleManager::sharedInstance()->sdkLocale()->languageCode;
  sandbox->releaseDelayed();
  driver->waitFor([] { return false; }, 2);  // the late reply arrives
  auto sdk = QSDKManager::sharedInstance();
  EXPECT_EQ(sdk->currentSDKStatus(), QSessionController::kStatusNone);
  EXPECT_FALSE(sdk->oAuthFlowEnabled());
  EXPECT_EQ(QLocaleManager::sharedInstance()->sdkLocale()->languageCode, language);
  EXPECT_EQ(alertTitle() + alertMessage(), "") << "nothing shows on the next checkout";

  signIn = screen<QSignInViewController>();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_EQ(payOnReview(), "success");
}

// The bar's left button as the dump shows it ("" when none).
std::string leftBarLine(const std::string& dump) {
  const auto at = dump.find("  left:");
  return at == std::string::npos ? "" : dump.substr(at, dump.find('\n', at) - at);
}

// A new device opens on sign-up; the customer starts typing their address, remembers their
// account and, keyboard still up, scrolls to "Sign In" under it; signs in to an account whose
// terms changed, agrees and pays. Sign-up and sign-in show the back arrow beside "Cancel" even
// alone on the stack; the updated terms show "Cancel" without it.
TEST_F(SignInJourneysTest, BackArrowsFromSignUpThroughUpdatedTerms) {
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignUpViewController"));
  EXPECT_THAT(leftBarLine(driver->describe()), ::testing::HasSubstr("image=btn_back.png"));
  auto signUp = screen<QSignUpViewController>();
  ASSERT_TRUE(typeInto(signUp->qsaTextField()->textField(), "terms.customer@"));
  ASSERT_TRUE(driver->tap(" Sign In ")) << "the form scrolls above the keyboard";
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  EXPECT_THAT(leftBarLine(driver->describe()), ::testing::HasSubstr("image=btn_back.png"));
  auto signIn = screen<QSignInViewController>();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), "terms.customer@example.com"));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForScreen("QUpdatedTCViewController"));
  EXPECT_THAT(leftBarLine(driver->describe()), ::testing::HasSubstr("label=\"Cancel\""));
  EXPECT_THAT(leftBarLine(driver->describe()), ::testing::Not(::testing::HasSubstr("btn_back")));
  ASSERT_TRUE(driver->tap("Agree and Continue"));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_EQ(payOnReview(), "success");
}

}  // namespace
}  // namespace quor
