/*
 * Tests the screen that takes a new password after a passed code check, and the places it can lead
 * to. A tap sends the reset and then signs in with the new password; after that come the checkout
 * screens, a challenge, updated terms or the end of a re-authentication. Tests steer the outcome
 * by changing the sandbox's customer data or by preparing the next answer for a path. The screen's
 * passwordChanged state links the two requests: once it is true, another tap goes on to the
 * sign-in alone.
 */
#include <memory>
#include <string>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/ui/Button.h"
#include "records/QErrorCodes.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/reset/ResetScreenTest.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {
namespace {

using testing::kResetPasswordPath;
using testing::kReturningCustomer;
using testing::kSetIntentPath;
using testing::kTokenPath;

// Nine characters, so it lies above the minimum of 6 and below the cap of 32 and passes the check
// made on the tap.
constexpr const char* kNewPassword = "Renewed7!";

// A re-authentication screen as the stack holds it while a reset runs from it.
class QOTPCreatePasswordViewControllerTest : public testing::ResetScreenTest {
 protected:
  // The new-password screen after a passed code check for `userName`, above a sign-in screen.
  std::shared_ptr<QOTPCreatePasswordViewController> open(const std::string& userName = kReturningCustomer) {
    // The reset session comes first, because the screen builds on a code check that has already
    // been passed for this user.
    openResetSession(userName);
    showSignIn();
    auto screen = push(std::make_shared<QOTPCreatePasswordViewController>(userName));
    driver->advance(1);
    return screen;
  }
  // Types and taps without waiting for an answer. The requests run on after the return, so callers
  // wait for the outcome they expect.
  void create(const std::shared_ptr<QOTPCreatePasswordViewController>& screen, const std::string& password) {
    typeInto(screen->passwordField(), password);
    driver->tap(screen->createPasswordButton());
  }
  std::size_t resets() const { return sandbox->requestsTo(kResetPasswordPath).size(); }
  // Reads what the sandbox holds now, which proves that the reset took effect and was not merely
  // answered. The account has to exist: a missing one would yield null, and turning that into a
  // string throws.
  std::string storedPassword(const std::string& userName) {
    std::string password;
    sandbox->withState([&](nlohmann::json& s) { password = s["credentials"]["accounts"][userName]["password"]; });
    return password;
  }
};

TEST_F(QOTPCreatePasswordViewControllerTest, TheScreenHasNoWayBackAndFocusesThePassword) {
  auto screen = open();
  EXPECT_TRUE(screen->passwordField()->textField()->isFirstResponder());
  EXPECT_TRUE(screen->passwordField()->isSecureField());
  // The button can be tapped even with an empty field, since the password rule is applied on the
  // tap and not while typing.
  EXPECT_TRUE(screen->createPasswordButton()->isEnabled());
  EXPECT_FALSE(screen->showLeftNavBarButton());
  expectDumpMatches("reset_new_password.txt");
}

TEST_F(QOTPCreatePasswordViewControllerTest, TheRuleIsCheckedOnTheTapAndNothingShortIsSent) {
  auto screen = open();
  // Five characters, one short of the minimum. The other kinds of character are all there, so
  // length is the one thing missing.
  create(screen, "Ab1!x");
  driver->advance(1);
  EXPECT_EQ(screen->passwordField()->errorString().value_or(""), "Password must contain at least 6 characters.");
  EXPECT_EQ(resets(), 0u);

  // The inner text field and the field around it are both emptied, so that the 40 letters start
  // from nothing. Typing then stops at 32.
  screen->passwordField()->textField()->setText("");
  screen->passwordField()->setTextFieldText("");
  typeInto(screen->passwordField(), std::string(40, 'a'));
  EXPECT_EQ(screen->passwordField()->textFieldText().size(), 32u);
}

TEST_F(QOTPCreatePasswordViewControllerTest, ShowPasswordFlipsTheFieldAndKeepsTheValue) {
  auto screen = open();
  typeInto(screen->passwordField(), kNewPassword);
  ASSERT_TRUE(driver->tap(screen->showPasswordButton()));
  EXPECT_TRUE(screen->showPasswordButton()->isSelected());
  EXPECT_FALSE(screen->passwordField()->isSecureField());
  ASSERT_TRUE(driver->tap(screen->showPasswordButton()));
  EXPECT_TRUE(screen->passwordField()->isSecureField());
  // Read after both flips, so neither change of mode may clear or alter what was typed.
  EXPECT_EQ(screen->passwordField()->textFieldText(), kNewPassword);
}

// Where the new password leads: the wallet decides the chain (each case a checkout of its own).
struct ChainCase {
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
  // no blanks.
  const char* name;
  bool cards;
  // Works on both sides: the customer's stored addresses are emptied and the payment is told to
  // require one.
  bool addressNeeded;
  const char* chain;  // the screens pushed, the next one's first
};

class ResetChainTest : public QOTPCreatePasswordViewControllerTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ResetChainTest, TheNewPasswordSignsInAndTheWalletDecidesTheChain) {
  const ChainCase& c = GetParam();
  // The wallet is changed before the sign-in, because the chain is decided from what the customer
  // has at that moment. With cards true and addressNeeded false the sandbox's data stay untouched.
  sandbox->withState([&](nlohmann::json& s) {
    if (!c.cards) s["customers"]["returning"]["cards"] = nlohmann::json::array();
    if (c.addressNeeded) s["customers"]["returning"]["addresses"] = nlohmann::json::array();
  });
  QDataModel::sharedInstance()->paymentInfo()->setIsShippingAddressRequired(c.addressNeeded);
  auto screen = open();
  create(screen, kNewPassword);
  // The chain is read right after this, so the test waits for the set-intent request as well as
  // for the overlay to go. If the wait fails, the text of the alert is printed with it.
  ASSERT_TRUE(settleUntil([&] { return sandbox->lastRequestTo(kSetIntentPath).has_value() && overlayDown(); }))
      << alertMessage();
  driver->advance(1);
  EXPECT_EQ(storedPassword(kReturningCustomer), kNewPassword);
  // The sign-in carries the password just typed, so the user is not asked for it a second time.
  EXPECT_EQ(sandbox->lastRequestTo(kTokenPath)->formBody().at("password"), kNewPassword);
  std::string chain;
  std::shared_ptr<QReviewAndContinueViewController> review;
  // Walks from the top screen along nextController until it is null and collects the class names.
  // For no_card this gives the payment screen and then the review. The review is kept on the way
  // for the banner check below.
  for (auto next = std::dynamic_pointer_cast<QViewController>(topScreen()); next; next = next->nextController()) {
    chain += (chain.empty() ? "" : " ") + next->className();
    if (auto found = std::dynamic_pointer_cast<QReviewAndContinueViewController>(next)) review = found;
  }
  EXPECT_EQ(chain, c.chain);
  // Just the first screen of the chain is on the stack; the others wait behind nextController. The
  // new-password screen is gone.
  EXPECT_EQ(stackClasses(), std::string("QSignInViewController ") + topClass());
  ASSERT_TRUE(review);
  if (review == topScreen()) {
    // Shown once, as the review screen appeared.
    EXPECT_NE(dump().find("Your password has been successfully reset."), std::string::npos);
  } else {
    // This review has not appeared yet, so the message is still held there for later.
    EXPECT_EQ(review->bannerMessage(), "Your password has been successfully reset.");
  }
  EXPECT_EQ(QSDKManager::sharedInstance()->currentSDKStatus(), QSDKManager::kStatusActive);
}

// The four cases cover each combination of the two flags. A missing address is asked for before a
// missing card, and the review ends every chain.
INSTANTIATE_TEST_SUITE_P(
    Wallets, ResetChainTest,
    ::testing::Values(
        ChainCase{"cards", true, false, "QReviewAndContinueViewController"},
        ChainCase{"cards_address_needed", true, true,
                  "QSignupFlowAddressViewController QReviewAndContinueViewController"},
        ChainCase{"no_card", false, false, "QPaymentInstrumentViewController QReviewAndContinueViewController"},
        ChainCase{
            "no_card_address_needed", false, true,
            "QSignupFlowAddressViewController QPaymentInstrumentViewController QReviewAndContinueViewController"}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(QOTPCreatePasswordViewControllerTest, TheReviewOpensWithTheResetBanner) {
  auto screen = open();
  create(screen, kNewPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  driver->advance(0.5);
  expectDumpMatches("reset_review_banner.txt");
}

TEST_F(QOTPCreatePasswordViewControllerTest, TooManyAttemptsOpenTheNewCodeScreenInItsPlace) {
  auto screen = open();
  // The code in the body decides here and not the status: the next test sends 406 with another
  // code, and there the screen stays and shows an alert.
  sandbox->answerNext(kResetPasswordPath, 406, R"({"responseStatus": {"status": 406, "code": "QMG-00218"}})");
  create(screen, kNewPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QOTPGetNewCodeViewController"; }));
  EXPECT_EQ(stackClasses(), "QSignInViewController QOTPGetNewCodeViewController");
  EXPECT_FALSE(alertShown());
}

TEST_F(QOTPCreatePasswordViewControllerTest, RefusedPasswordsShowThePresentersTextAndTheScreenStays) {
  struct Case {
    int status;
    const char* body;
    const char* message;
  };
  // The first refusal has a code with a text of its own; the second brings no code and gets the
  // general text.
  const Case cases[] = {
      {406, R"({"responseStatus": {"status": 406, "code": "QMG-00220"}})",
       "Your new password can't be the same as your previous one. Please enter another password."},
      {403, R"({"responseStatus": {"status": 403}})",
       "We apologize for any inconvenience, but we’re experiencing some technical difficulties. Please try again "
       "later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto screen = open();
    sandbox->answerNext(kResetPasswordPath, c.status, c.body);
    create(screen, kNewPassword);
    ASSERT_TRUE(settleUntil([&] { return alertShown(); }));
    EXPECT_EQ(alertMessage(), c.message);
    EXPECT_EQ(topClass(), "QOTPCreatePasswordViewController");
    EXPECT_EQ(screen->passwordField()->textFieldText(), kNewPassword);
    // Still false after a refusal, which marks the reset as not done. The password also stays in
    // the field, so it can be edited or sent again.
    EXPECT_FALSE(screen->passwordChanged());
    driver->chooseAlertButton("OK");
  }
}

TEST_F(QOTPCreatePasswordViewControllerTest, AChallengedSignInLeavesTheOptionsScreenAlone) {
  auto screen = open("questions.customer@example.com");
  create(screen, kNewPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  // The options screen takes the place of the whole stack, the sign-in screen included.
  EXPECT_EQ(stackClasses(), "QStepupOptionsViewController");
  auto options = std::dynamic_pointer_cast<QStepupOptionsViewController>(topScreen());
  // With no earlier screen left to ask, the challenge and the user name must have been handed over
  // to this one.
  EXPECT_TRUE(options->challengeInfo());
  EXPECT_EQ(options->emailUserName(), "questions.customer@example.com");
}

TEST_F(QOTPCreatePasswordViewControllerTest, NewTermsAfterTheNewPasswordOpenTheUpdatedTerms) {
  auto screen = open("terms.customer@example.com");
  create(screen, kNewPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QUpdatedTCViewController"; }));
  EXPECT_EQ(stackClasses(), "QSignInViewController QUpdatedTCViewController");
  // The intent is not set at this point, so the terms come before the checkout goes on.
  EXPECT_FALSE(sandbox->lastRequestTo(kSetIntentPath).has_value());
}

// Once the password is set, a second tap must not reset again (the service refuses a repeat).
TEST_F(QOTPCreatePasswordViewControllerTest, AfterAFailedSignInTheButtonOnlySignsInAgain) {
  auto screen = open();
  // Prepares one answer for the next token request. The sign-in after the second tap gets the
  // sandbox's regular answer.
  sandbox->answerNext(kTokenPath, 500, R"({"responseStatus": {"status": 500}})");
  create(screen, kNewPassword);
  ASSERT_TRUE(settleUntil([&] { return alertShown(); }));
  // The reset had gone through before the sign-in failed. This is what sets the case apart from a
  // refused password, where the value stays false.
  EXPECT_TRUE(screen->passwordChanged());
  EXPECT_EQ(topClass(), "QOTPCreatePasswordViewController");
  EXPECT_EQ(screen->passwordField()->textFieldText(), kNewPassword);
  driver->chooseAlertButton("OK");

  driver->tap(screen->createPasswordButton());
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  // Two taps made one reset and two token requests, so the second tap skipped the reset.
  EXPECT_EQ(resets(), 1u);
  EXPECT_EQ(sandbox->requestsTo(kTokenPath).size(), 2u);
}

TEST_F(QOTPCreatePasswordViewControllerTest, AResetStartedFromAReauthenticationCompletesIt) {
  openResetSession(kReturningCustomer);
  // Restricted access is set at the start because completing the re-authentication has to lift it,
  // as checked at the end.
  QSDKManager::sharedInstance()->setRestrictedAccess(true);
  auto review = show<QReviewAndContinueViewController>();
  // The review of this bare session finds no cards and says so; its alerts have the keyboard
  // until they are answered.
  while (driver->chooseAlertButton("Cancel")) {
  }
  auto reauthorization = push(std::make_shared<QReauthorizeSignInViewController>());
  auto next = std::make_shared<QPaymentInstrumentViewController>();
  // The re-authentication screen holds both things that must happen on success: the screen to show
  // next and an activity to run. The new-password screen pushed above it has to find and use them.
  reauthorization->setNextController(next);
  // A counter and not a flag, so that a second run of the activity would be noticed.
  int ran = 0;
  reauthorization->setDelegateFunctionActivity([&] { ++ran; });
  auto screen = push(std::make_shared<QOTPCreatePasswordViewController>(std::string(kReturningCustomer)));
  driver->advance(1);
  create(screen, kNewPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QPaymentInstrumentViewController"; }));
  // The new-password screen and the re-authentication screen below it are both gone, and the next
  // screen sits directly on the review.
  EXPECT_EQ(stackClasses(), "QReviewAndContinueViewController QPaymentInstrumentViewController");
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());
  // Completing a re-authentication sends no set-intent request, unlike the sign-ins in the chain
  // tests above.
  EXPECT_FALSE(sandbox->lastRequestTo(kSetIntentPath).has_value());
}

}  // namespace
}  // namespace quor
