// Journeys that run into the service's limits and locks, walked as a customer: what the screens
// say must be what happened, and nothing may tell a stranger which addresses have accounts.
#include "flows/signin/QSignInViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/ui/TextField.h"
#include "tests/support/JourneyTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {
namespace {

constexpr const char* kLockedCustomer = "locked.customer@example.com";
constexpr const char* kLimitedCodeCustomer = "code.customer@example.com";

class CodeLimitJourneysTest : public testing::JourneyTest {
 protected:
  ::testing::AssertionResult openSignIn() {
    deviceCheckedOutBefore();
    if (!openCheckout()) return ::testing::AssertionFailure() << "no checkout";
    return waitForScreen("QSignInViewController");
  }
  ::testing::AssertionResult signIn(const std::string& userName) {
    auto screen = this->screen<QSignInViewController>();
    if (!screen) return ::testing::AssertionFailure() << "not on sign-in: " << topScreenName();
    if (!typeInto(screen->usernameField()->textField(), userName) ||
        !typeInto(screen->passwordField()->textField(), testing::kSandboxPassword))
      return ::testing::AssertionFailure() << "the sign-in form";
    if (!driver->tap(screen->signInButtonForNewUser())) return ::testing::AssertionFailure() << "\"Sign In\"";
    return ::testing::AssertionSuccess();
  }
  // Types `code` on the code screen on top and submits it.
  ::testing::AssertionResult submitCode(const std::string& code) {
    auto screen = this->screen<QOTPEnterCodeViewController>();
    if (!screen) return ::testing::AssertionFailure() << "no code screen: " << topScreenName();
    if (!typeInto(screen->enterCodeField()->textField(), code)) return ::testing::AssertionFailure() << "code field";
    if (!driver->tap(screen->sendCodeButton())) return ::testing::AssertionFailure() << "\"Submit\"";
    driver->waitFor([] { return false; }, 1);  // the answer arrives
    return ::testing::AssertionSuccess();
  }
  // A code that is not `right`.
  static std::string wrong(const std::string& right) { return right == "000000" ? "111111" : "000000"; }
};

// A locked address typed on the reset screen reads like any other (the neutral code screen; the
// checkout goes on); the lock shows when the customer signs in with it.
TEST_F(CodeLimitJourneysTest, ALockedAddressAsksForAResetLikeAnyOther) {
  ASSERT_TRUE(openSignIn());
  ASSERT_TRUE(driver->tap(screen<QSignInViewController>()->signinForgotPasswordButton()));
  ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
  auto email = screen<QOTPEnterEmailViewController>();
  ASSERT_TRUE(typeInto(email->enterEmailField()->textField(), kLockedCustomer));
  ASSERT_TRUE(driver->tap(email->sendCodeButton()));
  ASSERT_TRUE(waitForScreen("QOTPEnterCodeViewController"));
  EXPECT_TRUE(driver->findByText(QOTPEnterEmailViewController::kNeutralNotice));
  EXPECT_TRUE(merchant->events.empty()) << "the checkout goes on";

  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(signIn(kLockedCustomer));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertTitle(), "Account Locked");
}

// A challenged sign-in asks for step-up codes until the limit: the fourth send locks the account,
// and the alert that says so is true: the last code no longer opens it, nor does the password.
TEST_F(CodeLimitJourneysTest, OneStepUpCodeTooManyLocksTheAccountAsTheAlertSays) {
  ASSERT_TRUE(openSignIn());
  ASSERT_TRUE(signIn(kLimitedCodeCustomer));
  ASSERT_TRUE(waitForScreen("QStepupOptionsViewController"));
  ASSERT_TRUE(driver->tapRowWithText("Receive a Verification Code"));
  ASSERT_TRUE(waitForScreen("QStepupRequestCodeViewController"));
  ASSERT_TRUE(driver->tap("Continue"));
  ASSERT_TRUE(waitForScreen("QStepupVerifyCodeViewController"));
  for (int resend = 0; resend < 3; ++resend) {
    SCOPED_TRACE(resend);
    ASSERT_TRUE(driver->tap("Don’t see the email yet?"));
    ASSERT_TRUE(waitForScreen("QStepupOTPEmailResendViewController"));
    const std::string last = mailedCode("stepUp", kLimitedCodeCustomer);
    ASSERT_TRUE(driver->tapLink("Re-send code"));
    if (resend < 2) {
      ASSERT_TRUE(waitForScreen("QStepupVerifyCodeViewController"));
      continue;
    }
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), "Account Locked");
    ASSERT_TRUE(driver->chooseAlertButton(alertTitle().empty() ? "OK" : "Close"));
    ASSERT_TRUE(driver->tapLeftBarButton());
    ASSERT_TRUE(waitForScreen("QStepupVerifyCodeViewController"));
    ASSERT_TRUE(submitCode(last));
    EXPECT_EQ(topScreenName(), "QStepupOTPAccountLockoutViewController") << "the last code opens nothing";
  }
}

// A reset's codes cannot be guessed without end: wrong codes count for the account over every
// code it was sent, so after the second code's tries the account is locked and no third code is
// sent; the lock shows on the screen.
TEST_F(CodeLimitJourneysTest, ResetCodeGuessesRunOutPerAccount) {
  ASSERT_TRUE(openSignIn());
  ASSERT_TRUE(driver->tap(screen<QSignInViewController>()->signinForgotPasswordButton()));
  ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
  auto email = screen<QOTPEnterEmailViewController>();
  ASSERT_TRUE(typeInto(email->enterEmailField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(driver->tap(email->sendCodeButton()));
  for (int code = 0; code < 2; ++code) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(waitForScreen("QOTPEnterCodeViewController"));
    const std::string right = mailedCode("reset");
    for (int guess = 0; guess < 3; ++guess) ASSERT_TRUE(submitCode(wrong(right)));
    ASSERT_TRUE(waitForScreen("QOTPGetNewCodeViewController"));
    ASSERT_TRUE(driver->tap("getNewCodeButton"));
  }
  ASSERT_TRUE(waitForScreen("QOTPAccountLockoutViewController"));
  EXPECT_EQ(mailedCode("reset"), "") << "no third code";
}

}  // namespace
}  // namespace quor
