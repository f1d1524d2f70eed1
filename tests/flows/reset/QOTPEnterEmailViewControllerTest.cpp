/*
 * Tests the screen that asks for an e-mail address before a one-time code is sent: how it opens,
 * what may be typed and where each answer leads. The helpers push it above a sign-in screen and
 * tap its button; the tests then wait for another screen, an alert or a request at the sandbox.
 * Session status, restricted access and the intent live in shared managers and not in the screen,
 * so tests that depend on them set them before opening it.
 */
#include <memory>
#include <optional>
#include <string>

#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "records/QErrorCodes.h"
#include "services/QIntentManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/reset/ResetScreenTest.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {
namespace {

using testing::kLostPasswordPath;
using testing::kReturningCustomer;
using testing::kUnknownCustomer;

class QOTPEnterEmailViewControllerTest : public testing::ResetScreenTest {
 protected:
  // The e-mail screen pushed over a sign-in screen, as the forgot-password link opens it.
  std::shared_ptr<QOTPEnterEmailViewController> open(std::optional<std::string> userName) {
    showSignIn();
    // Without a value the field is empty and takes the focus; with an address it is filled in and
    // the focus stays away.
    auto screen = push(std::make_shared<QOTPEnterEmailViewController>(std::move(userName)));
    driver->advance(1);
    return screen;
  }
  void send(const std::shared_ptr<QOTPEnterEmailViewController>& screen) { driver->tap(screen->sendCodeButton()); }
  // Counts what has arrived at the sandbox, so zero means that the screen itself held the request
  // back.
  std::size_t codeRequests() const { return sandbox->requestsTo(kLostPasswordPath).size(); }
};

TEST_F(QOTPEnterEmailViewControllerTest, OpensWithThePlaceholderAndTheKeyboardOrWithTheAddress) {
  auto empty = open(std::nullopt);
  EXPECT_EQ(empty->enterEmailField()->translatedPlaceHolder(), "Email Address");
  EXPECT_TRUE(empty->enterEmailField()->textField()->isFirstResponder());
  expectDumpMatches("reset_email_empty.txt");

  auto known = open(std::string(kReturningCustomer));
  EXPECT_EQ(known->enterEmailField()->textFieldText(), kReturningCustomer);
  EXPECT_FALSE(known->enterEmailField()->textField()->isFirstResponder());
  EXPECT_EQ(known->titleLabel()->text(), "Forgot Your Password?");
  EXPECT_TRUE(known->errorView()->isHidden());
  // Hiding alone would leave a gap in the layout, so the height has to be 0 as well.
  EXPECT_EQ(known->errorViewHeight()->constant(), 0);
  EXPECT_EQ(records.back().at("STEP"), "forgot_password");
}

TEST_F(QOTPEnterEmailViewControllerTest, NothingIsSentForAnEmptyOrMalformedAddress) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // The second address has no dot in its domain. It gets a different text from the empty field, so
  // the user can tell a missing address from a wrong one.
  const Case cases[] = {{"", "Enter email address"}, {"jo@example", "Invalid email address"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto screen = open(std::nullopt);
    typeInto(screen->enterEmailField(), c.typed);
    send(screen);
    driver->advance(1);
    EXPECT_EQ(screen->enterEmailField()->errorString().value_or(""), c.message);
    EXPECT_EQ(topClass(), "QOTPEnterEmailViewController");
  }
  // Checked once after both rounds, so neither of them may have sent anything.
  EXPECT_EQ(codeRequests(), 0u);
}

TEST_F(QOTPEnterEmailViewControllerTest, BlanksNeverReachTheAddressAndItStopsAt256Characters) {
  auto screen = open(std::nullopt);
  // Of the 300 letters typed the first 256 stay and the other 44 are dropped.
  typeInto(screen->enterEmailField(), std::string(300, 'a'));
  EXPECT_EQ(screen->enterEmailField()->textFieldText().size(), 256u);

  auto other = open(std::nullopt);
  // One blank sits inside the address and one at its end. Both are gone from the request, which
  // therefore matches the address on record.
  typeInto(other->enterEmailField(), "returning.customer @example.com ");
  send(other);
  ASSERT_TRUE(settleUntil([&] { return codeRequests() == 1; }));
  EXPECT_EQ(sandbox->lastRequestTo(kLostPasswordPath)->jsonBody()["userName"], kReturningCustomer);
}

// Whether an address has an account, or a locked one, is never shown: every answer reads the same
// (a locked account's lock shows when someone tries to use it).
TEST_F(QOTPEnterEmailViewControllerTest, AnAddressOnRecordOneThatIsNotAndALockedOneLeadToTheSameScreen) {
  std::string dumps[3];
  const char* addresses[] = {kReturningCustomer, kUnknownCustomer, "locked.customer@example.com"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(addresses[i]);
    // The status is shared and each round leaves it at reset in progress. Without putting it back,
    // the check below could pass on the value left by the round before.
    QSDKManager::sharedInstance()->setCurrentSDKStatus(QSDKManager::kStatusNone);
    auto screen = open(std::string(addresses[i]));
    send(screen);
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPEnterCodeViewController"; }));
    // The code screen has taken the place of the e-mail screen instead of going on top of it.
    EXPECT_EQ(stackClasses(), "QSignInViewController QOTPEnterCodeViewController");
    EXPECT_EQ(QOTPManager::sharedInstance()->userName(), addresses[i]);
    // A reset in progress is not a signed-in session.
    EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), QSDKManager::kStatusResetInProgress);
    // No inactivity watch: nothing of a signed-in session runs.
    EXPECT_FALSE(QSDKManager::sharedInstance()->touchRecognizer());
    // The e-mail screen has left the stack by now, but the local pointer keeps it alive for this
    // look.
    EXPECT_TRUE(screen->errorView()->isHidden());
    std::string text = screenDump();
    EXPECT_NE(text.find(QOTPEnterEmailViewController::kNeutralNotice), std::string::npos);
    // The address itself is the one difference.
    for (auto at = text.find(addresses[i]); at != std::string::npos; at = text.find(addresses[i])) {
      // The address can occur more than once in the dump, so the search goes on until none is
      // left. The marker contains no address, so the loop comes to an end.
      text.replace(at, std::string(addresses[i]).size(), "<address>");
    }
    dumps[i] = text;
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(dumps[0], dumps[2]);
  // The dump compared here is the one of the last round, with the locked address.
  expectDumpMatches("reset_email_sent.txt");
}

TEST_F(QOTPEnterEmailViewControllerTest, OtherFailuresGoToThePresenterAndTheScreenStays) {
  struct Case {
    const char* name;
    // True cuts the device's connection before the tap; false lets the request through and has the
    // sandbox answer with status 500.
    bool offline;
    const char* message;
  };
  const Case cases[] = {
      {"no connection", true, "An unexpected network error happened. Please check network connectivity and try again."},
      {"service failure", false,
       "We apologize for any inconvenience, but we’re experiencing some technical difficulties. Please try again "
       "later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = open(std::string(kReturningCustomer));
    if (c.offline) {
      platform::ReachabilityManager::setDeviceOffline(true);
    } else {
      sandbox->answerNext(kLostPasswordPath, 500, R"({"responseStatus": {"status": 500}})");
    }
    send(screen);
    ASSERT_TRUE(settleUntil([&] { return alertShown(); }));
    // Turned back in both cases, because the next round's request has to reach the sandbox.
    platform::ReachabilityManager::setDeviceOffline(false);
    EXPECT_EQ(alertMessage(), c.message);
    EXPECT_EQ(topClass(), "QOTPEnterEmailViewController");
    EXPECT_TRUE(screen->errorView()->isHidden());
    EXPECT_TRUE(overlayDown());
    driver->chooseAlertButton("OK");
  }
}

TEST_F(QOTPEnterEmailViewControllerTest, ATouchIDSessionWithAnIntentMayOnlyResetItsOwnAccount) {
  QSDKManager::sharedInstance()->setRestrictedAccess(true);
  QIntentManager::sharedInstance()->setIntentIdForSession(std::string("intent-1"));
  auto screen = open(std::string(kReturningCustomer));
  // The address is filled in but cannot be edited, which ties the reset to the account the screen
  // was opened with.
  EXPECT_FALSE(screen->enterEmailField()->isUserInteractionEnabled());
  // The subtitle takes up no height in this state.
  EXPECT_EQ(screen->subtitleLabel()->frame().height(), 0);
  // The tap may or may not report a hit; the check fails only if it does and the field also ends
  // up with the focus.
  EXPECT_FALSE(driver->tap(screen->enterEmailField()->textField()) &&
               screen->enterEmailField()->textField()->isFirstResponder());
}

TEST_F(QOTPEnterEmailViewControllerTest, BackSuppressesTheTouchIDPromptAndReturnsToSignIn) {
  open(std::string(kReturningCustomer));
  ASSERT_TRUE(driver->tapLeftBarButton());
  // Gives the return to the sign-in screen time to finish before the stack is read.
  driver->advance(1);
  EXPECT_TRUE(QSDKManager::sharedInstance()->suppressTouchIDLogin());
  EXPECT_EQ(stackClasses(), "QSignInViewController");
}

}  // namespace
}  // namespace quor
