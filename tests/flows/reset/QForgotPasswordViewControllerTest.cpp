/*
 * Drives the screens that send a password reset link, with a sandbox answering in place of the
 * service. The helpers push a screen above the sign-in screen and act on it through the driver;
 * the tests then advance the clock or wait until the answer has reached the interface. Results are
 * read from the views, the screen stack, the sandbox's state and the recorded steps. A second
 * fixture opens the sent screen directly, so its links are tested without a request made
 * beforehand.
 */
#include <memory>
#include <string>

#include "flows/reset/QForgotPasswordProfileNotFoundViewController.h"
#include "flows/reset/QForgotPasswordSuccessViewController.h"
#include "flows/reset/QForgotPasswordViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "platform/http/ReachabilityManager.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "tests/flows/reset/ResetScreenTest.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {
namespace {

using testing::kLostPasswordPath;
using testing::kReturningCustomer;
using testing::kUnknownCustomer;

class QForgotPasswordViewControllerTest : public testing::ResetScreenTest {
 protected:
  // The clock moves on after the push so that the screen has settled before a test types or taps.
  std::shared_ptr<QForgotPasswordViewController> open() {
    showSignIn();
    auto screen = push(std::make_shared<QForgotPasswordViewController>());
    driver->advance(1);
    return screen;
  }
  bool type(const std::shared_ptr<QForgotPasswordViewController>& screen, const std::string& text) {
    return typeIn(screen->usernameTextField(), text);
  }
  // Ending the editing is what makes the field judge its content and put up an error text; typing
  // alone is not enough for that.
  void leave(const std::shared_ptr<QForgotPasswordViewController>& screen) {
    screen->view()->endEditing(true);
    driver->advance(0.5);
  }
  // Both conditions have to hold: the view is visible and its height constraint is opened to the
  // full message height. A visible view of any other height counts as not shown.
  bool inlineMessageShown(const std::shared_ptr<QForgotPasswordViewController>& screen) const {
    return !screen->forgotPasswordErrorView()->isHidden() &&
           screen->forgotPasswordErrorMessageViewHeigtConstraint()->constant() ==
               QForgotPasswordViewController::kInlineMessageHeight;
  }
  // Gives null while another kind of screen is on top, so callers wait for the class name first
  // and then dereference the result.
  std::shared_ptr<QForgotPasswordSuccessViewController> sent() const {
    return std::dynamic_pointer_cast<QForgotPasswordSuccessViewController>(topScreen());
  }
  int linksSent(const std::string& userName) {
    int sends = 0;
    sandbox->withState([&](nlohmann::json& s) {
      // The contains checks come first because operator[] on a JSON object that is not const would
      // insert the missing key and so change the sandbox's state. An address without an entry
      // leaves the count at 0.
      if (s.contains("resetLinks") && s["resetLinks"].contains(userName)) sends = s["resetLinks"][userName]["sends"];
    });
    return sends;
  }
};

// ---------------------------------------------------------------- the e-mail screen

TEST_F(QForgotPasswordViewControllerTest, BlanksAreRefusedAndTheButtonFollowsTheAddress) {
  auto screen = open();
  EXPECT_FALSE(screen->sendEmailButton()->isEnabled());
  type(screen, "   ");
  EXPECT_EQ(screen->usernameTextField()->textField()->storedText(), "");
  // Pasting is the second way for blanks to get in. Once the field is left they count as no
  // address: the button stays off and the field asks for one.
  driver->paste("  ");
  leave(screen);
  EXPECT_FALSE(screen->sendEmailButton()->isEnabled());
  EXPECT_EQ(screen->usernameTextField()->errorText(), "Enter email address");

  driver->tap(screen->usernameTextField()->textField());
  // One step back for each of the two pasted blanks, so that the address is typed into an empty
  // field.
  driver->deleteBackward(2);
  driver->type(kReturningCustomer);
  EXPECT_TRUE(screen->sendEmailButton()->isEnabled());
  EXPECT_EQ(screen->sendEmailButton()->accessibilityHint(), "Double tap to send password reset email.");
  expectDumpMatches("reset_link_email.txt");
}

TEST_F(QForgotPasswordViewControllerTest, NothingGoesInOnce256CharactersAreThere) {
  auto screen = open();
  // The limit itself can be reached: all 256 letters are kept. After that neither a paste nor a
  // single key changes the length.
  type(screen, std::string(256, 'a'));
  EXPECT_EQ(screen->usernameTextField()->textField()->storedText().size(), 256u);
  driver->paste("more");
  driver->type("b");
  EXPECT_EQ(screen->usernameTextField()->textField()->storedText().size(), 256u);
}

// A failure of the service or of the connection is a failure, told by the central presenter; it
// never reads as an unknown address, and the screen stays with the address typed.
TEST_F(QForgotPasswordViewControllerTest, ServerErrorsTimeOutsAndRefusedConnectionsGoToThePresenter) {
  const char* const technical =
      "We apologize for any inconvenience, but we’re experiencing some technical difficulties. Please try again "
      "later.";
  // An answer with status 500, an answer held back too long and a dropped connection have to end
  // in the same alert text.
  enum class Fault { ServerError, TimeOut, Refused };
  for (const Fault fault : {Fault::ServerError, Fault::TimeOut, Fault::Refused}) {
    SCOPED_TRACE(static_cast<int>(fault));
    auto screen = open();
    type(screen, kReturningCustomer);
    if (fault == Fault::ServerError) sandbox->answerNext(kLostPasswordPath, 500, R"({"responseStatus": {"status": 500}})");
    if (fault == Fault::TimeOut) sandbox->delayNext(kLostPasswordPath, 600);
    if (fault == Fault::Refused) sandbox->dropNext(kLostPasswordPath);
    driver->tap(screen->sendEmailButton());
    // A held reply runs into the request's time-out as the clock moves on.
    for (int i = 0; i < 200 && !alertShown(); ++i) {
      waitFor([&] { return alertShown(); }, 0.02);
      driver->advance(1);
    }
    // The alert and the end of the overlay are awaited together, because either may come first and
    // the checks below read a settled screen.
    ASSERT_TRUE(settleUntil([&] { return overlayDown() && alertShown(); }));
    EXPECT_EQ(alertMessage(), technical);
    EXPECT_FALSE(inlineMessageShown(screen));
    EXPECT_EQ(topClass(), "QForgotPasswordViewController");
    EXPECT_EQ(screen->usernameTextField()->textField()->storedText(), kReturningCustomer);
    // Lets a held reply go before the next round starts, so that it does not linger into the next
    // fault's request.
    sandbox->releaseDelayed();
    driver->chooseAlertButton("OK");
  }
}

TEST_F(QForgotPasswordViewControllerTest, NoConnectionIsReportedAsNoConnection) {
  auto screen = open();
  type(screen, kReturningCustomer);
  platform::ReachabilityManager::setDeviceOffline(true);
  driver->tap(screen->sendEmailButton());
  ASSERT_TRUE(settleUntil([&] { return alertShown(); }));
  // The switch is static and not tied to the screen, so it stays set until it is turned back.
  platform::ReachabilityManager::setDeviceOffline(false);
  EXPECT_EQ(alertMessage(), "An unexpected network error happened. Please check network connectivity and try again.");
  EXPECT_FALSE(inlineMessageShown(screen));
}

TEST_F(QForgotPasswordViewControllerTest, AnAddressOnRecordOneThatIsNotALockedAndADisabledOneReadTheSame) {
  sandbox->withState([](nlohmann::json& s) {
    // The disabled account is added for this test; the other three addresses are used as the
    // sandbox knows them.
    s["credentials"]["accounts"]["disabled.customer@example.com"] = {{"password", "Sandbox1!"}, {"status", "DISABLED"}};
  });
  std::string explanations[4];
  const char* addresses[] = {kReturningCustomer, kUnknownCustomer, "locked.customer@example.com",
                             "disabled.customer@example.com"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(addresses[i]);
    auto screen = open();
    type(screen, addresses[i]);
    driver->tap(screen->sendEmailButton());
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QForgotPasswordSuccessViewController"; }));
    EXPECT_FALSE(inlineMessageShown(screen));
    explanations[i] = sent()->informationDescription()->text();
    // The address is swapped for a marker so that the four texts can be compared whole. It has to
    // occur in the text: if find came back empty-handed, replace would throw and the test would
    // fail.
    explanations[i].replace(explanations[i].find(addresses[i]), std::string(addresses[i]).size(), "<address>");
  }
  EXPECT_EQ(explanations[0], explanations[1]);
  EXPECT_EQ(explanations[0], explanations[2]);
  EXPECT_EQ(explanations[0], explanations[3]);
  // The two sentences meet with nothing between them.
  EXPECT_EQ(explanations[0],
            "If a Quor Riduvori account uses <address>, we've sent it an email, it might take a few moments to "
            "arrive.To reset your password, simply follow the instructions in the email.");
  // The screens read alike, yet the sandbox's count tells the cases apart: one link went out for
  // the address on record and none for the unknown one.
  EXPECT_EQ(linksSent(kReturningCustomer), 1);
  EXPECT_EQ(linksSent(kUnknownCustomer), 0);
  // The screen on top at this point belongs to the last round, the one with the disabled address.
  expectDumpMatches("reset_link_sent.txt");
}

// ---------------------------------------------------------------- the sent screen

class QForgotPasswordSuccessViewControllerTest : public QForgotPasswordViewControllerTest {
 protected:
  // Builds the sent screen by hand instead of passing through the e-mail screen. The user name is
  // set before the push so that it is there when the view appears. As no link has gone out yet,
  // the first resend in a test counts as 1 and not as 2.
  std::shared_ptr<QForgotPasswordSuccessViewController> openSent(const std::string& userName = kReturningCustomer) {
    showSignIn();
    auto screen = std::make_shared<QForgotPasswordSuccessViewController>();
    screen->setUsername(userName);
    push(screen);
    driver->advance(1);
    return screen;
  }
};

TEST_F(QForgotPasswordSuccessViewControllerTest, ResendShowsTheNoticeOrThePresentersAlert) {
  auto screen = openSent();
  EXPECT_TRUE(screen->resendEmailContainerView()->isHidden());
  ASSERT_TRUE(driver->tapLink("Re-send email instructions"));
  ASSERT_TRUE(settleUntil([&] { return !screen->resendEmailContainerView()->isHidden(); }));
  EXPECT_EQ(screen->anotherEmailConfirmatonMessageViewHeigtConstraint()->constant(), 30);
  EXPECT_EQ(linksSent(kReturningCustomer), 1);
  EXPECT_EQ(records.back().at("STEP"), "otp_verification");

  // The account is locked between the two taps, so the same link now ends in an alert, and the
  // sent screen stays on top.
  sandbox->withState([](nlohmann::json& s) { s["credentials"]["accounts"][kReturningCustomer]["locked"] = true; });
  ASSERT_TRUE(driver->tapLink("Re-send email instructions"));
  ASSERT_TRUE(settleUntil([&] { return alertShown(); }));
  EXPECT_EQ(topClass(), "QForgotPasswordSuccessViewController");
}

TEST_F(QForgotPasswordSuccessViewControllerTest, TheLinksFlipToSignInOrSignUpAlone) {
  struct Case {
    const char* link;
    const char* screen;
    int returnRecords;  // the return to sign-in records a screen load and a link click
  };
  const Case cases[] = {{"Return to Sign In", "QSignInViewController", 2},
                        {"create an account", "QSignUpViewController", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    openSent();
    // Whatever opening the screen has recorded is dropped, so that the count below covers the tap
    // and what follows from it.
    records.clear();
    ASSERT_TRUE(driver->tapLink(c.link));
    driver->advance(1);
    // The stack holds a single screen afterwards: both links replace what was there, so there is
    // no way back to the sent screen.
    EXPECT_EQ(stackClasses(), c.screen);
    int returnRecords = 0;
    for (const auto& r : records) returnRecords += r.at("STEP") == "return_to_sign_in" ? 1 : 0;
    EXPECT_EQ(returnRecords, c.returnRecords);
    // A sign-up opened from here looks the address up even when nothing is changed.
    if (auto signUp = std::dynamic_pointer_cast<QSignUpViewController>(topScreen())) {
      EXPECT_TRUE(signUp->isUserLookupRequiredFromFPScreen());
      EXPECT_TRUE(signUp->isUserLookUpRequired());
    }
  }
}

TEST_F(QForgotPasswordSuccessViewControllerTest, UnderVoiceOverAWholeLabelIsTheControl) {
  platform::Accessibility::setVoiceOverRunning(true);
  auto screen = openSent();
  // With VoiceOver running, a plain tap on the label is enough, where the tests above have to hit
  // a link inside the text. It triggers the same resend, as the count of one link shows.
  ASSERT_TRUE(driver->tap(screen->resendEmailInstructionsLabel()));
  ASSERT_TRUE(settleUntil([&] { return !screen->resendEmailContainerView()->isHidden(); }));
  EXPECT_EQ(linksSent(kReturningCustomer), 1);
  EXPECT_EQ(screen->returnToSignInAttributedLabel()->accessibilityHint(), "Double tap to return to SignIn screen.");
}

// ---------------------------------------------------------------- the profile-not-found screen

TEST_F(QForgotPasswordViewControllerTest, TheProfileNotFoundScreenLeadsBackOrToSignUp) {
  showSignIn();
  push(std::make_shared<QForgotPasswordViewController>());
  // Pushed by hand, because an address without an account leads to the sent screen in the test
  // above and not here.
  push(std::make_shared<QForgotPasswordProfileNotFoundViewController>());
  driver->advance(1);
  expectDumpMatches("reset_link_profile_not_found.txt");
  ASSERT_TRUE(driver->tap("Create a New Account"));
  driver->advance(1);
  EXPECT_EQ(topClass(), "QSignUpViewController");
  // The sign-up was put on top of this screen, so going back brings the not-found screen up again
  // and its other button can be tried.
  driver->tapLeftBarButton();
  driver->advance(1);
  ASSERT_TRUE(driver->tap("Return to Sign In"));
  driver->advance(1);
  // Returning removes the not-found screen and the e-mail screen below it in one go.
  EXPECT_EQ(stackClasses(), "QSignInViewController");
}

}  // namespace
}  // namespace quor
