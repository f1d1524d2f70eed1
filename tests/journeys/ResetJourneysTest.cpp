// Journeys through "Forgot Password?", walked as a customer: from the sign-in screen the
// customer asks for a code, types it, passes whatever check the account has, creates a new
// password and lands on review; the merchant hears the payment.
#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "flows/verify/QStepupVerifyCodeViewController.h"
#include "ui/QGlobalFormTextField.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "records/QSessionController.h"
#include "session/QSDKManager.h"
#include "tests/support/JourneyTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"

namespace quor {
namespace {

constexpr const char* kNewPassword = "Renewed7!";

class ResetJourneysTest : public testing::JourneyTest {
 protected:
  // Sign-in (the checkout opened on it unless `opened`), "Forgot Password?", the address typed
  // and sent: the code screen.
  ::testing::AssertionResult askForResetCode(const std::string& userName, bool opened = false) {
    if (!opened) {
      deviceCheckedOutBefore();
      if (!openCheckout()) return ::testing::AssertionFailure() << "no checkout";
    }
    if (auto r = waitForScreen("QSignInViewController"); !r) return r;
    if (!driver->tap(screen<QSignInViewController>()->signinForgotPasswordButton()))
      return ::testing::AssertionFailure() << "\"Forgot Password?\" out of reach";
    if (auto r = waitForScreen("QOTPEnterEmailViewController"); !r) return r;
    auto email = screen<QOTPEnterEmailViewController>();
    // The address the customer typed on sign-in is there already.
    const bool filled = email->enterEmailField()->textField()->storedText() == userName;
    if (!filled && !typeInto(email->enterEmailField()->textField(), userName))
      return ::testing::AssertionFailure() << "the e-mail field";
    if (!driver->tap(email->sendCodeButton())) return ::testing::AssertionFailure() << "the send button";
    return waitForScreen("QOTPEnterCodeViewController");
  }
  // Types the code the service mailed and sends it.
  ::testing::AssertionResult typeMailedCode(const std::string& kind, const std::string& userName) {
    auto code = screen<QOTPEnterCodeViewController>();
    if (!code) return ::testing::AssertionFailure() << "no code screen; on top: " << topScreenName();
    const std::string mailed = mailedCode(kind, userName);
    if (mailed.empty()) return ::testing::AssertionFailure() << "no " << kind << " code mailed";
    if (!typeInto(code->enterCodeField()->textField(), mailed))
      return ::testing::AssertionFailure() << "the code field";
    if (!driver->tap(code->sendCodeButton())) return ::testing::AssertionFailure() << "the code's button";
    return ::testing::AssertionSuccess();
  }
  // Every code screen left in the checkout's stack holds no used code.
  std::string codesLeftOnScreens() const {
    std::string left;
    for (const auto& s : screen<platform::ViewController>()->navigationController()->viewControllers())
      if (auto code = std::dynamic_pointer_cast<QOTPEnterCodeViewController>(s); code && !code->enterCodeField()->getAnswer().empty())
        left += code->className() + ": \"" + code->enterCodeField()->getAnswer() + "\" ";
    return left;
  }
  static std::int32_t sessionStatus() { return QSDKManager::sharedInstance()->currentSDKStatus(); }

  // The check a reset meets after its code: none, a code by e-mail, security questions.
  enum class Check { None, Code, Questions };
  // From the code screen: the mailed code, the account's check, a new password, review with the
  // reset banner (the session nobody's until the new password signs in, no used code left in a
  // field), and the payment.
  void finishResetAndPay(const std::string& account, Check check) {
    ASSERT_TRUE(typeMailedCode("reset", account));
    if (check != Check::None) {
      ASSERT_TRUE(waitForScreen("QStepupOptionsViewController"));
      EXPECT_EQ(sessionStatus(), QSessionController::kStatusResetInProgress) << "nobody has signed in yet";
      EXPECT_EQ(codesLeftOnScreens(), "");
    }
    if (check == Check::Code) {
      ASSERT_TRUE(driver->tapRowWithText("Receive a Verification Code"));
      ASSERT_TRUE(waitForScreen("QStepupRequestCodeViewController"));
      ASSERT_TRUE(driver->tap("Continue"));
      ASSERT_TRUE(waitForScreen("QStepupVerifyCodeViewController"));
      ASSERT_TRUE(typeMailedCode("stepUp", account));
    }
    if (check == Check::Questions) {
      ASSERT_TRUE(driver->tapRowWithText("Confirm Account Details"));
      ASSERT_TRUE(waitForScreen("QChallengeViewController"));
      ASSERT_TRUE(driver->type("Rex")) << "the first answer's field has the focus";
      ASSERT_TRUE(driver->tapRowWithText("Oslo"));
      ASSERT_TRUE(driver->tap("Continue"));
    }
    ASSERT_TRUE(waitForScreen("QOTPCreatePasswordViewController"));
    EXPECT_EQ(sessionStatus(), QSessionController::kStatusResetInProgress) << "nobody has signed in yet";
    EXPECT_EQ(codesLeftOnScreens(), "");
    auto create = screen<QOTPCreatePasswordViewController>();
    ASSERT_TRUE(typeInto(create->passwordField()->textField(), kNewPassword));
    ASSERT_TRUE(driver->tap(create->createPasswordButton()));
    ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
    EXPECT_TRUE(driver->findByText("Your password has been successfully reset.")) << "the reset banner";
    EXPECT_EQ(sessionStatus(), QSessionController::kStatusActive);
    EXPECT_EQ(codesLeftOnScreens(), "");
    sandbox->withState([&](nlohmann::json& state) {
      EXPECT_EQ(state["credentials"]["accounts"][account]["password"], kNewPassword);
    });
    // Whatever the check hid, review has its own way back: its question about leaving.
    ASSERT_TRUE(driver->tapLeftBarButton()) << "review's left button";
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertMessage(), "Are you sure you want to cancel the payment and go back?");
    ASSERT_TRUE(driver->chooseAlertButton("No"));
    ASSERT_TRUE(driver->tap(screen<QReviewAndContinueViewController>()->continueButton()));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(merchant->events.back(), "success");
  }
};

// The three checks a reset may meet after its code: none, a code by e-mail, security questions.
// Each ends with the password changed and the customer on review with the reset banner; the
// session counts as nobody's until the sign-in with the new password succeeds, and no used code
// stays in a field below.
TEST_F(ResetJourneysTest, EachChallengeEndsOnReviewWithThePasswordReset) {
  struct Case {
    const char* account;
    Check check;
  } cases[] = {{testing::kReturningCustomer, Check::None},
               {"code.customer@example.com", Check::Code},
               {"questions.customer@example.com", Check::Questions}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    ASSERT_TRUE(askForResetCode(c.account));
    EXPECT_EQ(sessionStatus(), QSessionController::kStatusResetInProgress);
    finishResetAndPay(c.account, c.check);
    if (HasFatalFailure()) return;
    // The next case starts on a new device.
    TearDown();
    SetUp();
  }
}

// A locked account's way out is the reset: the code is mailed as to any account, the account's
// own check runs, and the new password unlocks it. Locked by the sandbox (as the demo's locked
// customer is), by five wrong passwords typed here, and after three wrong step-up codes (a reset
// that then asks for a step-up code).
TEST_F(ResetJourneysTest, ALockedAccountResetsItsPasswordAndPays) {
  enum class LockedBy { Service, WrongPasswords };
  struct Case {
    const char* account;
    LockedBy lockedBy;
    Check check;
  } cases[] = {{"locked.customer@example.com", LockedBy::Service, Check::None},
               {testing::kReturningCustomer, LockedBy::WrongPasswords, Check::None},
               {"code.customer@example.com", LockedBy::Service, Check::Code}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    if (c.lockedBy == LockedBy::Service) {
      sandbox->withState([&](nlohmann::json& state) { state["credentials"]["accounts"][c.account]["locked"] = true; });
    } else {
      deviceCheckedOutBefore();
      ASSERT_TRUE(openCheckout());
      for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(waitForScreen("QSignInViewController"));
        auto signIn = screen<QSignInViewController>();
        if (signIn->usernameField()->editable() && signIn->usernameField()->textField()->storedText().empty()) {
          ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), c.account));
        }
        ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), "Wrong" + std::to_string(attempt) + "!x"));
        ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
        ASSERT_TRUE(waitForAlert());
        if (attempt == 5) {
          EXPECT_EQ(alertTitle(), "Account Locked");
        }
        ASSERT_TRUE(driver->chooseAlertButton("OK"));
      }
    }
    ASSERT_TRUE(askForResetCode(c.account, c.lockedBy == LockedBy::WrongPasswords));
    EXPECT_TRUE(driver->findByText(QOTPEnterEmailViewController::kNeutralNotice));
    finishResetAndPay(c.account, c.check);
    if (HasFatalFailure()) return;
    sandbox->withState([&](nlohmann::json& state) {
      EXPECT_EQ(state["credentials"]["accounts"][c.account]["locked"], false) << "the new password unlocked it";
    });
    TearDown();
    SetUp();
  }
}

// Back from the code screen abandons the reset: the session is nobody's again, as before the code
// was asked for, and the customer signs in with the old password.
TEST_F(ResetJourneysTest, AbandonedResetPutsTheEarlierStatusBack) {
  ASSERT_TRUE(askForResetCode(testing::kReturningCustomer));
  ASSERT_EQ(sessionStatus(), QSessionController::kStatusResetInProgress);
  ASSERT_TRUE(driver->tapLeftBarButton());
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  EXPECT_EQ(sessionStatus(), QSessionController::kStatusNone);
  auto signIn = screen<QSignInViewController>();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  EXPECT_EQ(sessionStatus(), QSessionController::kStatusActive);
  ASSERT_TRUE(driver->tap(screen<QReviewAndContinueViewController>()->continueButton()));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events.back(), "success");
}

// Back from the code screen, as the demo walks it from sign-up: the sign-in screen below answers
// the bar again, so its cross asks to cancel. The code screen's banner leaves about 2.6 s after it
// came, and a pop it meets lays the leaving screen out: the customer goes back and forth, tapping
// Back at every moment of the banner's stay and after a long look, then cancels.
TEST_F(ResetJourneysTest, TheCrossAsksToCancelAfterBackFromTheCodeScreen) {
  ASSERT_TRUE(openCheckout());
  ASSERT_TRUE(waitForScreen("QSignUpViewController"));
  ASSERT_TRUE(driver->tap(screen<QSignUpViewController>()->signInContainerView()));
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  ASSERT_TRUE(typeInto(screen<QSignInViewController>()->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(driver->pressReturn());
  for (const double look : pausesAcross(3)) {
    SCOPED_TRACE(look);
    ASSERT_TRUE(driver->tap(screen<QSignInViewController>()->signinForgotPasswordButton()));
    ASSERT_TRUE(waitForScreen("QOTPEnterEmailViewController"));
    driver->advance(1);
    ASSERT_TRUE(driver->tap(screen<QOTPEnterEmailViewController>()->sendCodeButton()));
    ASSERT_TRUE(driver->waitFor([&] { return topScreenName() == "QOTPEnterCodeViewController"; }));
    driver->advance(look);
    ASSERT_TRUE(driver->tapLeftBarButton());
    driver->advance(1);
    ASSERT_TRUE(waitForScreen("QSignInViewController"));
    ASSERT_TRUE(driver->tapRightBarButton());
    ASSERT_TRUE(waitForAlert()) << "the cancel question";
    EXPECT_EQ(alertMessage(), "Are you sure you want to cancel the payment and go back?");
    ASSERT_TRUE(driver->chooseAlertButton("Cancel"));
  }
  ASSERT_TRUE(driver->tapRightBarButton());
  ASSERT_TRUE(waitForAlert());
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"cancelled"});
}

// "Sign in as a different user" on the identity check a reset asks for: the reset is dropped and
// a fresh sign-in screen takes the whole stack, where another customer signs in and pays.
TEST_F(ResetJourneysTest, SignInAsADifferentUserFromTheResetsCheckReturnsToSignIn) {
  const std::string account = "questions.customer@example.com";
  ASSERT_TRUE(askForResetCode(account));
  ASSERT_TRUE(typeMailedCode("reset", account));
  ASSERT_TRUE(waitForScreen("QStepupOptionsViewController"));
  ASSERT_TRUE(driver->tap(" Sign in as a different user "));
  ASSERT_TRUE(waitForScreen("QSignInViewController"));
  EXPECT_EQ(sessionStatus(), QSessionController::kStatusSignedOut);
  EXPECT_EQ(screen<platform::ViewController>()->navigationController()->viewControllers().size(), 1u);
  auto signIn = screen<QSignInViewController>();
  ASSERT_TRUE(typeInto(signIn->usernameField()->textField(), testing::kReturningCustomer));
  ASSERT_TRUE(typeInto(signIn->passwordField()->textField(), testing::kSandboxPassword));
  ASSERT_TRUE(driver->tap(signIn->signInButtonForNewUser()));
  ASSERT_TRUE(waitForScreen("QReviewAndContinueViewController"));
  ASSERT_TRUE(driver->tap(screen<QReviewAndContinueViewController>()->continueButton()));
  ASSERT_TRUE(waitForOutcome());
  EXPECT_EQ(merchant->events, std::vector<std::string>{"success"});
}

}  // namespace
}  // namespace quor
