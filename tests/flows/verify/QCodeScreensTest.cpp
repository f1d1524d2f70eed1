/*
 * Drives the one-time-code screens of two flows, step-up at sign-in and password reset, against a
 * sandbox service, and checks which screen, text and icon each answer leads to. A test signs in or
 * opens the app, reaches a code screen, submits a code or asks for another, then waits with
 * settleUntil before it looks, because replies arrive later than the tap. The sandbox's JSON
 * decides the answers, so locks, limits and planted codes must be set before the tap that meets
 * them. Requests, recorded events and the navigation stack's shape are the evidence; some tests
 * also set or read the session, token and code managers, which are shared singletons.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QOTPAccountLockoutViewController.h"
#include "flows/verify/QOTPEmailResendViewController.h"
#include "flows/verify/QOTPGetNewCodeViewController.h"
#include "flows/verify/QStepupOTPAccountLockoutViewController.h"
#include "flows/verify/QStepupOTPEmailResendViewController.h"
#include "flows/verify/QStepupOTPGetNewCodeViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "flows/verify/QStepupRequestCodeViewController.h"
#include "flows/verify/QStepupVerifyCodeViewController.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/AttributedLabel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "services/QOTPManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/verify/VerifyScreenTest.h"

namespace quor {
namespace {

using testing::kCodeCustomer;
using testing::kStepUpCodeRequestPath;

class QCodeScreensTest : public testing::VerifyScreenTest {
 protected:
  // Signs the code customer in and asks for a step-up code from the request screen.
  std::shared_ptr<QStepupVerifyCodeViewController> requestCode(QStepupContinuation continuation = {}) {
    // Signing in comes first because it leaves the options screen on the stack; the request screen
    // goes on top of it, and the stack shapes expected in the tests count on that.
    signInChallenged(kCodeCustomer);
    auto request = std::make_shared<QStepupRequestCodeViewController>();
    request->setUserEmailName(std::string(kCodeCustomer));
    // The continuation decides what a passed code leads to. The default one takes the checkout
    // path to the review screen; tests for the reset and the re-authorisation pass their own.
    request->setContinuation(std::move(continuation));
    push(request);
    driver->tap("Continue");
    // The result is not asserted here because a fatal gtest assertion needs a function returning
    // void. Callers check the returned pointer with ASSERT_TRUE before they use it.
    settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController"; });
    return top<QStepupVerifyCodeViewController>();
  }
  std::string titleOf(const std::shared_ptr<platform::ViewController>& screen, const std::string& outlet) {
    auto label = std::dynamic_pointer_cast<platform::Label>(driver->findByOutlet(outlet));
    (void)screen;
    return label ? label->text() : std::string();
  }
  // The icon view and its image can both be null, for instance before any error or resend has
  // shown an icon. Either gives an empty string, so a comparison fails with a readable message
  // instead of a crash.
  std::string iconOf(const std::shared_ptr<QOTPEnterCodeViewController>& screen) {
    auto image = screen->errorStateIcon() ? screen->errorStateIcon()->image() : nullptr;
    return image ? image->name() : std::string();
  }
};

// ---------------------------------------------------------------- the request screen

TEST_F(QCodeScreensTest, TheUserNameShowsUnlessItIsAMobileNumber) {
  struct Case {
    std::optional<std::string> name;
    bool shown;
  };
  // Ten digits count as a mobile number with or without the "(212)555-0100" punctuation, and are
  // hidden. The same digits split by blanks do not match and are shown like an e-mail address. No
  // name and an empty name both hide the row.
  const Case cases[] = {{std::string("2125550100"), false},
                        {std::string("(212)555-0100"), false},
                        {std::string("212 555 0100"), true},
                        {std::string("jo@example.com"), true},
                        {std::nullopt, false},
                        {std::string(""), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    EXPECT_EQ(QStepupRequestCodeViewController::showsUserName(c.name), c.shown);
  }
}

TEST_F(QCodeScreensTest, ARequestedCodeReplacesTheRequestScreenWithTheCodeScreen) {
  signInChallenged(kCodeCustomer);
  auto request = std::make_shared<QStepupRequestCodeViewController>();
  request->setUserEmailName(std::string(kCodeCustomer));
  push(request);
  // The dump is compared before the tap, since the request screen is off the stack once the code
  // has been sent.
  expectDumpMatches("request_code.txt");
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController"; }));
  auto form = sandbox->lastRequestTo(kStepUpCodeRequestPath)->formBody();
  EXPECT_EQ(form["2faContextKey"], kCodeCustomer);
  // The request screen's place is taken by the code screen, so going back from the code screen
  // lands on the options and not on a form that would send a second code.
  EXPECT_EQ(stackShape(), "QSignInViewController > QStepupOptionsViewController > QStepupVerifyCodeViewController");
  EXPECT_TRUE(recorded("button_click", "StepUp_Requested_OTP_Code"));
  EXPECT_TRUE(recorded("screen_load", "StepUp_Request_Code"));
  expectDumpMatches("verify_code.txt");
}

// Mended: a request screen without a user name sends nothing (the service would get an empty one).
TEST_F(QCodeScreensTest, WithoutAUserNameNoCodeIsAskedFor) {
  signInChallenged(kCodeCustomer);
  push(std::make_shared<QStepupRequestCodeViewController>());
  driver->tap("Continue");
  // There is no event to wait for when nothing should happen, so the clock is moved on half a
  // second to give an unwanted request or screen change time to show.
  driver->advance(0.5);
  EXPECT_TRUE(sandbox->requestsTo(kStepUpCodeRequestPath).empty());
  EXPECT_EQ(topClass(), "QStepupRequestCodeViewController");
  EXPECT_FALSE(alertMessage().empty());
}

TEST_F(QCodeScreensTest, ALockedAccountLeadsToTheLockOutScreenWithNoWayBack) {
  signInChallenged(kCodeCustomer);
  // The lock is set after the sign-in and before Continue, so that it is the code request that
  // gets refused and not the sign-in.
  sandbox->withState([](nlohmann::json& s) { s["credentials"]["accounts"][kCodeCustomer]["locked"] = true; });
  auto request = std::make_shared<QStepupRequestCodeViewController>();
  request->setUserEmailName(std::string(kCodeCustomer));
  push(request);
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPAccountLockoutViewController"; }));
  EXPECT_EQ(stackShape(),
            "QSignInViewController > QStepupOptionsViewController > QStepupOTPAccountLockoutViewController");
  EXPECT_TRUE(recorded("screen_load", "device_lock"));
  expectDumpMatches("lockout_stepup.txt");
}

// ---------------------------------------------------------------- the code screen

TEST_F(QCodeScreensTest, AnEmptyCodeIsNotSent) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  // The count is taken beforehand and compared afterwards, so the test holds even if the sign-in
  // has already used the grant path.
  const auto before = sandbox->requestsTo(testing::kStepUpGrantPath).size();
  submitCode(code, "");
  EXPECT_EQ(sandbox->requestsTo(testing::kStepUpGrantPath).size(), before);
  // The field's own label carries the message, so an empty entry is answered on the spot, without
  // a service reply.
  EXPECT_EQ(code->enterCodeField()->errorOrTitleLabel()->text(), "Enter Code");
}

TEST_F(QCodeScreensTest, AWrongCodeTurnsTheSubtitleRedAndStaysUntilAResend) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  submitCode(code, "000 000");
  // Both conditions matter: the icon shows that the refusal was handled, and the lowered overlay
  // that the screen is ready for input again.
  ASSERT_TRUE(settleUntil([&] { return overlayDown() && iconOf(code) == "icon_error.png"; }));
  // Typed blanks never reach the service.
  EXPECT_EQ(sandbox->lastRequestTo(testing::kStepUpGrantPath)->jsonBody()["2faValue"], "000000");
  // After a refusal the field is emptied but keeps the focus, so the customer can type the next
  // code at once.
  EXPECT_TRUE(code->enterCodeField()->textField()->isFirstResponder());
  EXPECT_TRUE(code->enterCodeField()->textFieldText().empty());
  expectDumpMatches("verify_code_wrong.txt");

  // To the resend tips and back without resending: still the wrong-code text.
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController"; }));
  // Looking at the tips sends no new code, so the refused one is still the latest and its message
  // has to survive the round trip.
  EXPECT_NE(dump().find("doesn't match what we sent"), std::string::npos);

  // A resend ends it: the resent subtitle once, then the normal one.
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  ASSERT_TRUE(driver->tapLink("Re-send code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController" && overlayDown(); }));
  // The resent subtitle belongs to the first appearance after the resend. The next trip to the
  // tips and back uses it up.
  EXPECT_NE(dump().find("Another code was sent to"), std::string::npos);
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController"; }));
  EXPECT_EQ(dump().find("doesn't match what we sent"), std::string::npos);
  // This text cannot match the resent subtitle by accident: "Another code was sent to" does not
  // contain "A code was sent to".
  EXPECT_NE(dump().find("A code was sent to"), std::string::npos);
}

TEST_F(QCodeScreensTest, ResendingShowsTheResentStateOnceAndItsIconAfter) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  expectDumpMatches("resend_tips.txt");
  ASSERT_TRUE(driver->tapLink("Re-send code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController" && overlayDown(); }));
  // One request came from requestCode and the second from the link, so a tap on the link sends
  // exactly one more code.
  EXPECT_EQ(sandbox->requestsTo(kStepUpCodeRequestPath).size(), 2u);
  // The pointer from before the resend is still the screen in view: the tips return to the
  // existing code screen and do not build a new one.
  EXPECT_EQ(iconOf(code), "icon_confirmation.png");
  expectDumpMatches("verify_code_resent.txt");

  // Leaving and coming back: the normal title and subtitle, the confirmation icon stays.
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController"; }));
  EXPECT_NE(dump().find("Enter Verification Code"), std::string::npos);
  // Text and icon have different lifetimes: the resent title and subtitle show once, while the
  // icon outlasts a later visit to the tips.
  EXPECT_EQ(iconOf(code), "icon_confirmation.png");
}

TEST_F(QCodeScreensTest, ResendsBeyondTheServicesLimitAreRefusedAsALock) {
  // With a limit of one, the code sent by requestCode uses up the allowance and the first resend
  // is already too many. The limit has to be in place before that first send.
  setCredentialSetting("codeSends", 1);
  auto code = requestCode();
  ASSERT_TRUE(code);
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  ASSERT_TRUE(driver->tapLink("Re-send code"));
  ASSERT_TRUE(settleUntil([&] { return overlayDown() && !alertMessage().empty(); }));
  EXPECT_EQ(alertTitle(), "Account Locked");
  // A used-up allowance is answered with an alert and the tips stay open. An account marked as
  // locked is handled differently, by moving on to the lock-out screen, as
  // ALockWhileSendingAgainEndsOnTheFlowsLockOutScreen shows.
  EXPECT_EQ(topClass(), "QStepupOTPEmailResendViewController");
}

TEST_F(QCodeScreensTest, AnExpiredCodeLeadsToTheNewCodeScreenWhoseCodeScreenStartsResent) {
  // Codes live 60 seconds here and the clock moves 61, one second past the end. The submitted code
  // is the one that was really sent, so its age is the reason for the refusal.
  setCredentialSetting("codeLifetime", 60);
  auto code = requestCode();
  ASSERT_TRUE(code);
  const std::string sent = stepUpCode(kCodeCustomer);
  driver->advance(61);
  submitCode(code, sent);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPGetNewCodeViewController"; }));
  // The new-code screen takes the place of the code screen, so there is no way back to a form for
  // a code that has run out.
  EXPECT_EQ(stackShape(), "QSignInViewController > QStepupOptionsViewController > QStepupOTPGetNewCodeViewController");
  expectDumpMatches("new_code_stepup.txt");

  driver->tap("Get New Verification Code");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController" && overlayDown(); }));
  // This is a new code screen, not the old one, and it has to start in the resent state because
  // its code is a replacement.
  EXPECT_NE(dump().find("Password Verification Code Resent"), std::string::npos);
  // Back from the fresh code screen returns below the first one: the options.
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
}

TEST_F(QCodeScreensTest, TheNewCodeScreensBackAndLinkReturnToSignIn) {
  // The back button and the link are two ways to the same end, so both run the full path to an
  // expired code. The first pass ends on the sign-in screen and the second signs in again from
  // there.
  for (bool useLink : {false, true}) {
    SCOPED_TRACE(useLink ? "link" : "back");
    setCredentialSetting("codeLifetime", 60);
    auto code = requestCode();
    ASSERT_TRUE(code);
    const std::string sent = stepUpCode(kCodeCustomer);
    driver->advance(61);
    submitCode(code, sent);
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPGetNewCodeViewController"; }));
    if (useLink) {
      ASSERT_TRUE(driver->tapLink("sign in"));
    } else {
      driver->tapLeftBarButton();
    }
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QSignInViewController"; }));
    // The options screen has to be gone as well: the return goes down to the root, not one screen
    // back.
    EXPECT_EQ(stackShape(), "QSignInViewController");
  }
}

TEST_F(QCodeScreensTest, ThreeWrongCodesLockTheAccountAndReplaceTheCodeScreen) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  for (int i = 0; i < 3; ++i) {
    submitCode(code, "999999");
    // Waiting for the overlay keeps a code from being submitted while the one before is still
    // being checked. The result is ignored because the assertion after the loop judges the outcome
    // of the third code.
    settleUntil([&] { return overlayDown(); });
  }
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPAccountLockoutViewController"; }));
  EXPECT_EQ(stackShape(),
            "QSignInViewController > QStepupOptionsViewController > QStepupOTPAccountLockoutViewController");
}

TEST_F(QCodeScreensTest, ARightCodeCreatesTheIntentThenShowsReview) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  // The code is read from the sandbox after requestCode, since it exists there only once it has
  // been sent.
  submitCode(code, stepUpCode(kCodeCustomer));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_FALSE(sandbox->requestsTo(testing::kSetIntentPath).empty());
  // A plain pass records no sign-in campaign event here.
  EXPECT_FALSE(campaignEventSent("LOGIN"));
}

TEST_F(QCodeScreensTest, ARightCodeWithoutCardsOpensTheCardScreen) {
  // Cards belong to the customer record and the lock to the credentials account, so this changes a
  // different branch of the sandbox state. With an empty list there is no card to review, and the
  // code leads to the card screen.
  sandbox->withState([](nlohmann::json& s) { s["customers"]["returning"]["cards"] = nlohmann::json::array(); });
  auto code = requestCode();
  ASSERT_TRUE(code);
  submitCode(code, stepUpCode(kCodeCustomer));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QPaymentInstrumentViewController"; }));
}

TEST_F(QCodeScreensTest, TheBiometricOptInComesAfterTheReviewScreensPush) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  // Enrolment left the opt-in to be offered; the device can do it.
  platform::Biometrics::shared().setAvailable(true);
  // Two conditions are arranged, a device that can do it and a pending offer. Both are set before
  // the code is submitted, because the offer is made on the way to the review screen.
  QSDKManager::sharedInstance()->setShouldShowTouchIdPrompt(true);
  submitCode(code, stepUpCode(kCodeCustomer));
  // The alert comes after the push, so waiting for the review screen alone could look before the
  // alert is up.
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController" && !alertTitle().empty(); }));
  EXPECT_EQ(alertTitle(), "Touch ID");
  // Making the offer clears the flag, so the same enrolment does not bring the question up again.
  EXPECT_FALSE(QSDKManager::sharedInstance()->shouldShowTouchIdPrompt());
}

TEST_F(QCodeScreensTest, NewTermsAfterTheCodeRecordTheCampaignEventAndOpenTheTerms) {
  // The sandbox will accept the code but answer with a demand for new terms, which is a different
  // outcome from a refused code.
  sandbox->withState(
      [](nlohmann::json& s) { s["credentials"]["accounts"][kCodeCustomer]["afterCode"] = "ACCEPT_NEW_TERMS"; });
  auto code = requestCode();
  ASSERT_TRUE(code);
  submitCode(code, stepUpCode(kCodeCustomer));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QUpdatedTCViewController"; }));
  // The campaign event goes out on its own request; it may arrive after the screen.
  EXPECT_TRUE(settleUntil([&] { return campaignEventSent("LOGIN"); }));
  // No intent is created while the terms are still open; the plain pass in
  // ARightCodeCreatesTheIntentThenShowsReview does create one.
  EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
}

// Mended: a code asked for inside the password reset or a re-authorisation keeps that purpose.
TEST_F(QCodeScreensTest, ACodeInsideTheResetLeadsToTheNewPasswordScreen) {
  auto newPassword = std::make_shared<QOTPCreatePasswordViewController>(std::string(kCodeCustomer));
  // The continuation holds the purpose, the screen to open next and the action to run. A reset
  // fills the screen and leaves the action null; a re-authorisation does the reverse.
  auto code = requestCode({QStepupContinuation::Purpose::PasswordReset, newPassword, nullptr});
  ASSERT_TRUE(code);
  submitCode(code, stepUpCode(kCodeCustomer));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPCreatePasswordViewController"; }));
  EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
}

TEST_F(QCodeScreensTest, ACodeInsideAReAuthorisationRunsThePendingActionAndLeaves) {
  int ran = 0;
  auto code = requestCode({QStepupContinuation::Purpose::ReAuthorization, nullptr, [&] { ++ran; }});
  ASSERT_TRUE(code);
  // This puts the session in the state a re-authorisation starts from: access restricted and a
  // snapshot of the access token kept. The passed code has to undo both, as the checks below
  // confirm.
  QSDKManager::sharedInstance()->setRestrictedAccess(true);
  QTokenManager::sharedInstance()->saveAccessTokenSnapshot();
  submitCode(code, stepUpCode(kCodeCustomer));
  // Comparing with exactly one, not with "at least one", also catches an action that has run twice
  // by the time of the check.
  ASSERT_TRUE(settleUntil([&] { return ran == 1; }));
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasAccessTokenSnapshot());
  // The code screen removes itself and nothing replaces it, so the customer is back on the screen
  // that was below.
  EXPECT_EQ(stackShape(), "QSignInViewController > QStepupOptionsViewController");
  EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
}

// A lock while a code is sent again replaces the resend tips or the new-code screen with the lock-out
// screen of the flow, which has no way back.
TEST_F(QCodeScreensTest, ALockWhileSendingAgainEndsOnTheFlowsLockOutScreen) {
  struct Case {
    const char* name;
    bool stepUp;
    bool fromResendTips;
    std::string shape;
  };
  // The flow and the starting screen together give four cases. From the tips, the lock-out screen
  // replaces the tips and the code screen stays beneath it; from the new-code screen it takes that
  // screen's place directly above the sign-in or the options.
  const Case cases[] = {
      {"reset resend", false, true,
       "QSignInViewController > QOTPEnterCodeViewController > QOTPAccountLockoutViewController"},
      {"reset new code", false, false, "QSignInViewController > QOTPAccountLockoutViewController"},
      {"step-up resend", true, true,
       "QSignInViewController > QStepupOptionsViewController > QStepupVerifyCodeViewController > "
       "QStepupOTPAccountLockoutViewController"},
      {"step-up new code", true, false,
       "QSignInViewController > QStepupOptionsViewController > QStepupOTPAccountLockoutViewController"},
  };
  // A step-up is refused to a locked account; a reset (which a locked account may run) once it
  // has sent all its codes.
  auto setLocked = [&](bool locked, bool stepUp) {
    sandbox->withState([&](nlohmann::json& s) {
      auto& account = s["credentials"]["accounts"][kCodeCustomer];
      if (stepUp) {
        account["locked"] = locked;
      } else {
        // Three sends stand for a used-up reset allowance and zero for a fresh one, so the next
        // reset send is refused in the first state and accepted in the second.
        account["resetSends"] = locked ? 3 : 0;
      }
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left its lock behind. Without this, the second step-up case could
    // be refused before it reached the screen under test.
    setLocked(false, c.stepUp);
    if (c.stepUp) {
      signInChallenged(kCodeCustomer);
    } else {
      open();
    }
    const std::string user = kCodeCustomer;
    const std::string flow = c.stepUp ? Login_Challenge_Flow : Forgot_Password_Flow;
    if (c.fromResendTips) {
      if (c.stepUp) {
        // The screen is pushed directly, without asking for a first code, so the send that meets
        // the lock is the one made from the tips.
        push(std::make_shared<QStepupVerifyCodeViewController>(user, flow));
      } else {
        push(std::make_shared<QOTPEnterCodeViewController>(user, flow));
      }
      driver->tap("Don’t see the email yet?");
      // The class names of both flows' tips screens contain "EmailResend", so one condition serves
      // the reset and the step-up.
      ASSERT_TRUE(settleUntil([&] { return topClass().find("EmailResend") != std::string::npos; }));
    } else if (c.stepUp) {
      push(std::make_shared<QStepupOTPGetNewCodeViewController>(user, flow));
    } else {
      push(std::make_shared<QOTPGetNewCodeViewController>(user, flow));
    }
    // The lock comes after the screen is open and before the tap, which makes it a lock that
    // happens while the customer is waiting.
    setLocked(true, c.stepUp);
    if (c.fromResendTips) {
      ASSERT_TRUE(driver->tapLink("Re-send code"));
    } else {
      ASSERT_TRUE(driver->tap(c.stepUp ? "Get New Verification Code" : "Get New Reset Code"));
    }
    ASSERT_TRUE(settleUntil([&] { return stackShape() == c.shape; })) << stackShape();
    // The dump describes the left bar button, and "none" is the proof that the lock-out screen
    // offers no way back.
    EXPECT_NE(dump().find("left: none"), std::string::npos);
  }
}

// Mended: inside the reset, the code row asks for a code for the reset's customer, and the passed
// code leads to the new-password screen instead of signing in to the checkout.
TEST_F(QCodeScreensTest, ACodeAskedForInsideTheResetEndsOnTheNewPasswordScreen) {
  const std::string user = "questions.customer@example.com";
  open();
  // Nobody signs in during a reset, so the customer's name is handed to the manager directly. The
  // code row reached later depends on it, as the address on the request screen shows.
  QOTPManager::sharedInstance()->setupUserName(user);
  sandbox->withState([&](nlohmann::json& s) {
    // The reset code is planted with no failures counted against it, so the test knows its value
    // without asking for a code first.
    s["oneTimeCodes"]["reset"][user] = nlohmann::json{{"code", "123456"}, {"failures", 0}};
  });
  auto code = push(std::make_shared<QOTPEnterCodeViewController>(user, std::string(Forgot_Password_Flow)));
  submitCode(code, "123456");
  // The reset code is right, yet this customer must pass a further check before choosing a
  // password. That is why the options come up in the middle of the reset.
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  ASSERT_TRUE(driver->tapRowWithText("Receive a Verification Code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupRequestCodeViewController"; }));
  EXPECT_NE(dump().find("Email: " + user), std::string::npos);
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupVerifyCodeViewController"; }))
      << stackShape() << " / " << alertMessage();
  EXPECT_EQ(sandbox->lastRequestTo(kStepUpCodeRequestPath)->formBody()["2faContextKey"], user);
  // This code screen was built by the app and not by the test, so it is fetched from the top of
  // the stack.
  submitCode(top<QStepupVerifyCodeViewController>(), stepUpCode(user));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPCreatePasswordViewController"; }))
      << stackShape() << " / " << alertMessage();
  EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
  // The reset goes on: the new password is taken.
  auto newPassword = top<QOTPCreatePasswordViewController>();
  // The field is tapped first to give it the focus; the typed text goes to whatever holds it.
  driver->tap(newPassword->passwordField()->textField());
  driver->type("Renewed7!");
  driver->tap(newPassword->createPasswordButton());
  std::string stored;
  ASSERT_TRUE(settleUntil([&] {
    // The stored password is read back from the sandbox, which shows that the service took the
    // change whatever the screen displays.
    sandbox->withState([&](nlohmann::json& s) { stored = s["credentials"]["accounts"][user]["password"]; });
    return stored == "Renewed7!";
  })) << stackShape()
      << " / " << alertMessage();
}

// ---------------------------------------------------------------- resend tips links

TEST_F(QCodeScreensTest, TheSignInLinkReturnsToSignInAndRecordsTheReturnPair) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  // The records are emptied after the tips are open, so the counts of one below cover the link
  // alone and not the events of getting there.
  records.clear();
  ASSERT_TRUE(driver->tapLink("signing in"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QSignInViewController"; }));
  EXPECT_EQ(countRecords("link_click", "return_to_sign_in"), 1);
  EXPECT_EQ(countRecords("screen_load", "return_to_sign_in"), 1);
  EXPECT_EQ(countRecords("button_click", "otp_password_verification"), 1);
}

TEST_F(QCodeScreensTest, ContinuingAsANewCustomerLeavesForTheSignUpThroughTheSignInScreen) {
  auto code = requestCode();
  ASSERT_TRUE(code);
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOTPEmailResendViewController"; }));
  records.clear();
  ASSERT_TRUE(driver->tapLink("new customer"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QSignUpViewController"; })) << stackShape();
  EXPECT_EQ(countRecords("link_click", "not_you"), 1);
  EXPECT_EQ(countRecords("button_click", "otp_password_verification"), 1);
}

TEST_F(QCodeScreensTest, ResendLinksWithoutASignInScreenOnlyRecord) {
  // The tips are shown on their own, with no sign-in screen beneath, so neither link has a place
  // to return to.
  auto resend = show(std::make_shared<QStepupOTPEmailResendViewController>(std::string(kCodeCustomer),
                                                                           std::string(Login_Challenge_Flow)));
  for (const char* link : {"signing in", "new customer"}) {
    SCOPED_TRACE(link);
    // Clearing inside the loop lets the count of one hold for both links. It also means that the
    // check after the loop sees the events of the second link, "new customer".
    records.clear();
    ASSERT_TRUE(driver->tapLink(link));
    driver->advance(0.5);
    EXPECT_EQ(topClass(), "QStepupOTPEmailResendViewController");
    EXPECT_EQ(countRecords("button_click", "otp_password_verification"), 1);
  }
  EXPECT_TRUE(recorded("link_click", "not_you"));
}

// ---------------------------------------------------------------- lock-out

TEST_F(QCodeScreensTest, ReturnToMerchantAsksFirstAndCancelsOnlyOnOK) {
  show(std::make_shared<QOTPAccountLockoutViewController>(std::string(Forgot_Password_Flow)));
  EXPECT_NE(dump().find("Could Not Confirm Reset Code"), std::string::npos);
  driver->tap("Return to Merchant");
  EXPECT_EQ(alertMessage(), "Are you sure you want to cancel the payment and go back?");
  ASSERT_TRUE(driver->chooseAlertButton("Cancel"));
  EXPECT_EQ(topClass(), "QOTPAccountLockoutViewController");
  // The click is recorded when the button is tapped, before the question is answered, so a
  // cancelled attempt counts too. The second tap therefore brings the count to two.
  EXPECT_EQ(countRecords("button_click", "device_lock"), 1);
  driver->tap("Return to Merchant");
  ASSERT_TRUE(driver->chooseAlertButton("OK"));
  EXPECT_EQ(countRecords("button_click", "device_lock"), 2);
  EXPECT_TRUE(recorded("flow_abandoned", "device_lock"));
}

// ---------------------------------------------------------------- the reset class

TEST_F(QCodeScreensTest, TheResetCodeScreenRoutesOnTheResetCheck) {
  struct Case {
    const char* account;
    std::string expectedTop;
  };
  // Two accounts pass the same reset code and differ in what the service asks next: one goes
  // straight to the new password, the other has to prove more first.
  const Case cases[] = {{testing::kReturningCustomer, "QOTPCreatePasswordViewController"},
                        {"questions.customer@example.com", "QStepupOptionsViewController"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    auto signIn = open();
    sandbox->withState([&](nlohmann::json& s) {
      s["oneTimeCodes"]["reset"][c.account] = nlohmann::json{{"code", "123456"}, {"failures", 0}};
    });
    auto code =
        push(std::make_shared<QOTPEnterCodeViewController>(std::string(c.account), std::string(Forgot_Password_Flow)));
    submitCode(code, "123456");
    ASSERT_TRUE(settleUntil([&] { return topClass() == c.expectedTop; }));
    // Passing the reset code does not sign the customer in: no access token may exist at this
    // point on either route.
    EXPECT_EQ(QTokenManager::sharedInstance()->accessToken(), std::nullopt);
    // The lookup gives null when another class is on top, so this block runs for the second
    // account and is skipped for the first.
    if (auto options = top<QStepupOptionsViewController>()) {
      EXPECT_TRUE(options->otpFlow());
      EXPECT_EQ(options->emailUserName(), c.account);
      // The options screen has to carry the new-password screen with it, or the reset would have
      // nowhere to go after the further check.
      EXPECT_TRUE(std::dynamic_pointer_cast<QOTPCreatePasswordViewController>(options->nextController()));
    }
  }
}

// The flow name picks the screens a code screen opens; the reset's resend comes back animated in
// its own resent state.
TEST_F(QCodeScreensTest, TheResetFlowResendsByItsOwnRequestAndShowsItsOwnResentState) {
  open();
  auto code = push(std::make_shared<QOTPEnterCodeViewController>(std::string(testing::kReturningCustomer),
                                                                 std::string(Forgot_Password_Flow)));
  EXPECT_NE(dump().find("Enter Password Reset Code"), std::string::npos);
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPEmailResendViewController"; }));
  records.clear();
  ASSERT_TRUE(driver->tapLink("Re-send code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPEnterCodeViewController" && overlayDown(); }));
  // Both checks are needed: the reset must use its own request, and the step-up request, which the
  // similar screens could reach, must stay unused.
  EXPECT_FALSE(sandbox->requestsTo("/consumer-api/v1/lostPassword").empty());
  EXPECT_TRUE(sandbox->requestsTo(kStepUpCodeRequestPath).empty());
  EXPECT_EQ(countRecords("button_click", "otp_password_verification"), 1);
  EXPECT_NE(dump().find("Password Reset Code Resent"), std::string::npos);
  EXPECT_NE(dump().find("Another code was sent to"), std::string::npos);
  EXPECT_EQ(iconOf(code), "icon_confirmation.png");
}

// A resend for an address that has no account looks exactly like one that has.
TEST_F(QCodeScreensTest, TheResetResendAnswersAlikeForAnAddressNotOnRecord) {
  open();
  push(std::make_shared<QOTPEnterCodeViewController>(std::string("nobody.here@example.com"),
                                                     std::string(Forgot_Password_Flow)));
  driver->tap("Don’t see the email yet?");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPEmailResendViewController"; }));
  ASSERT_TRUE(driver->tapLink("Re-send code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPEnterCodeViewController" && overlayDown(); }));
  // The request goes out for an unknown address as well. Together with the check for no alert and
  // the usual resent title, this means the screen does not reveal whether an account exists.
  EXPECT_FALSE(sandbox->requestsTo("/consumer-api/v1/lostPassword").empty());
  EXPECT_EQ(platform::AlertStack::shared().top(), nullptr);
  EXPECT_NE(dump().find("Password Reset Code Resent"), std::string::npos);
}

TEST_F(QCodeScreensTest, TooManyResetAttemptsLeadToTheResetNewCodeScreen) {
  open();
  sandbox->withState([&](nlohmann::json& s) {
    // Two failures are already on the count, so the single wrong code below is the third. In the
    // step-up flow three wrong codes lock the account; here they lead to an offer of a new code.
    s["oneTimeCodes"]["reset"][testing::kReturningCustomer] = nlohmann::json{{"code", "123456"}, {"failures", 2}};
  });
  auto code = push(std::make_shared<QOTPEnterCodeViewController>(std::string(testing::kReturningCustomer),
                                                                 std::string(Forgot_Password_Flow)));
  submitCode(code, "654321");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPGetNewCodeViewController"; }));
  // The code screen is gone from the stack, so the customer cannot go back and keep guessing at
  // the same code.
  EXPECT_EQ(stackShape(), "QSignInViewController > QOTPGetNewCodeViewController");
  EXPECT_NE(dump().find("Get A New Reset Code"), std::string::npos);
}

}  // namespace
}  // namespace quor
