/*
 * Plays the step-up challenge from the options screen through the answers to whatever the
 * service's reply leads to, in the sign-in, password-reset and re-authorisation flows. Tests sign
 * in a sandbox customer whose account calls for a challenge, reach the question screen by a row
 * tap or by pushing one built by hand, answer, and then inspect requests, stack, alerts and
 * tokens. Flow flags, next controllers and pending actions are set before the screen that uses
 * them opens, and scripted replies before the tap that sends the answers.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QChallengeViewController.h"
#include "flows/verify/QReauthorizeChallengeViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "flows/verify/QStepupRequestCodeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "records/QChallengeInfo.h"
#include "services/QOTPManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/flows/verify/VerifyScreenTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField.h"

namespace quor {
namespace {

using nlohmann::json;
using testing::kStepUpGrantPath;

// Answers go here instead of to the step-up grant when the token flow is off or the screen belongs
// to the password reset.
constexpr const char* kAnswerCheckPath = "/consumer-api/v2/account/ARMGUID/challenge/verifyUserChallengeAnswer";

class QChallengeScreensTest : public testing::VerifyScreenTest {
 protected:
  // Signs `user` in and chooses the questions row.
  std::shared_ptr<QChallengeViewController> openQuestions(const std::string& user) {
    // Signing in leaves the options screen on top, where the row tapped next is found.
    signInChallenged(user);
    driver->tapRowWithText("Confirm Account Details");
    // The result is not checked here. If another screen is on top, the caller receives a null
    // pointer, which is why the tests assert the returned screen first.
    settleUntil([&] { return topClass() == "QChallengeViewController"; });
    return top<QChallengeViewController>();
  }
  // The answer field with this tag (22222, 33333, 11111).
  std::shared_ptr<QGlobalFormTextField> field(const std::shared_ptr<QChallengeViewController>& screen,
                                              std::int64_t tag) {
    // Yields null both when no view has the tag and when the tagged view is not a form field.
    auto found = screen->view()->viewWithTag(tag);
    return std::dynamic_pointer_cast<QGlobalFormTextField>(found);
  }
  // Typing adds to what the field already holds. A failed assertion ends only this helper, not the
  // calling test. The closing 0.1 s lets the screen re-check its Continue button before the caller
  // looks at it.
  void typeAnswer(const std::shared_ptr<QChallengeViewController>& screen, std::int64_t tag, const std::string& text) {
    auto f = field(screen, tag);
    ASSERT_TRUE(f);
    driver->tap(f->textField());
    driver->type(text);
    driver->advance(0.1);
  }
  // A missing button counts as disabled.
  bool continueEnabled(const std::shared_ptr<QChallengeViewController>& screen) {
    return screen->globalContinueButton() && screen->globalContinueButton()->isEnabled();
  }
  // Gives a null value if no request was made and an empty array if the request had no answer
  // list. Both have size 0, so a size check fails in either case.
  json sentAnswers(const char* path = kStepUpGrantPath) {
    auto request = sandbox->lastRequestTo(path);
    return request ? request->jsonBody().value("answerList", json::array()) : json();
  }
};

// ---------------------------------------------------------------- options

TEST_F(QChallengeScreensTest, TheOptionsOfferTwoRowsAndEachLeadsOn) {
  signInChallenged("questions.customer@example.com");
  expectDumpMatches("options.txt");
  ASSERT_TRUE(driver->tapRowWithText("Receive a Verification Code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupRequestCodeViewController"; }));
  auto request = top<QStepupRequestCodeViewController>();
  // The code screen must receive the address, the locale and the purpose from the options, because
  // nothing else in this test sets them on it.
  EXPECT_EQ(request->userEmailName(), "questions.customer@example.com");
  EXPECT_EQ(request->userLocaleStr(), "en-US");
  EXPECT_EQ(request->continuation().purpose, QStepupContinuation::Purpose::SignIn);
  EXPECT_TRUE(recorded("button_click", "StepUp_Options_OTP_Selected"));
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  ASSERT_TRUE(driver->tapRowWithText("Confirm Account Details"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QChallengeViewController"; }));
  EXPECT_TRUE(recorded("button_click", "StepUp_Options_Challenge_Selected"));
}

TEST_F(QChallengeScreensTest, SigningInAsSomeoneElseReturnsToAFreshSignIn) {
  signInChallenged("questions.customer@example.com");
  auto options = top<QStepupOptionsViewController>();
  ASSERT_TRUE(driver->tap(" Sign in as a different user "));
  // The shape names the entire stack, so the options have been removed and not merely covered.
  ASSERT_TRUE(settleUntil([&] { return stackShape() == "QSignInViewController"; }));
  EXPECT_NE(topScreen(), options);
}

// Mended: inside the reset and the re-authorisation the code path keeps the flow and its user name.
TEST_F(QChallengeScreensTest, TheCodeRowKeepsTheFlowsPurposeAndUserName) {
  open();
  // The name is stored before the options open. They are given a newly made challenge info, so the
  // address expected on the code screen has to come from the reset flow's own data.
  QOTPManager::sharedInstance()->setupUserName(std::string("reset.me@example.com"));
  auto newPassword = std::make_shared<QOTPCreatePasswordViewController>(std::string("reset.me@example.com"));
  auto reset = std::make_shared<QStepupOptionsViewController>();
  reset->setChallengeInfo(std::make_shared<QChallengeInfo>());
  // This flag is what turns the code screen's purpose into PasswordReset; the next controller
  // travels along in the same continuation.
  reset->setOtpFlow(true);
  reset->setNextController(newPassword);
  push(reset);
  ASSERT_TRUE(driver->tapRowWithText("Receive a Verification Code"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupRequestCodeViewController"; }));
  auto request = top<QStepupRequestCodeViewController>();
  EXPECT_EQ(request->userEmailName(), "reset.me@example.com");
  EXPECT_EQ(request->continuation().purpose, QStepupContinuation::Purpose::PasswordReset);
  EXPECT_EQ(request->continuation().nextController, newPassword);
  // The sign-in flow passes en-US on at this point, while the reset passes no locale.
  EXPECT_EQ(request->userLocaleStr(), std::nullopt);
}

// ---------------------------------------------------------------- the three layouts

TEST_F(QChallengeScreensTest, TheMixedLayoutTypesAndPicksAndSendsCleanedAnswers) {
  auto screen = openQuestions("questions.customer@example.com");
  ASSERT_TRUE(screen);
  expectDumpMatches("challenge_mixed.txt");
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "R-e-x!");
  // One of the two answers is still missing, so a valid typed answer alone must not enable
  // Continue.
  EXPECT_FALSE(continueEnabled(screen));
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  driver->advance(0.1);
  EXPECT_TRUE(continueEnabled(screen));
  expectDumpMatches("challenge_mixed_answered.txt");
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  const json sent = sentAnswers();
  ASSERT_EQ(sent.size(), 2u);
  // The typed R-e-x! loses its hyphens and exclamation mark on sending and goes out as Rex. The
  // picked option is sent as it reads.
  EXPECT_EQ(sent[0], (json{{"answer", "Rex"}, {"subQuestionId", "sq-1"}}));
  EXPECT_EQ(sent[1], (json{{"answer", "Oslo"}, {"subQuestionId", "sq-2"}}));
  EXPECT_TRUE(settleUntil([&] { return campaignEventSent("LOGIN"); }));  // sent alongside, on its own connection
  // Nothing of the answers stays on the passed screen.
  EXPECT_FALSE(screen->a1());
  EXPECT_FALSE(screen->a2());
}

// Picking an answer closes the keyboard; a tap on the typed answer opens it again and keeps it.
TEST_F(QChallengeScreensTest, ATapOnTheAnswerFieldKeepsItsKeyboard) {
  auto screen = openQuestions("questions.customer@example.com");
  ASSERT_TRUE(screen);
  auto answer = field(screen, QChallengeViewController::kFirstFieldTag);
  ASSERT_TRUE(answer);
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  // The wait covers work deferred by the tap, so the keyboard's state is read after it has
  // settled.
  driver->advance(0.2);
  EXPECT_FALSE(answer->textField()->isFirstResponder());
  ASSERT_TRUE(driver->tap(answer->textField()));
  driver->advance(0.2);
  EXPECT_TRUE(answer->textField()->isFirstResponder());
}

TEST_F(QChallengeScreensTest, TwoTypedQuestionsShareOneSectionAndFollowTheLengthRules) {
  auto screen = openQuestions("typein.customer@example.com");
  ASSERT_TRUE(screen);
  expectDumpMatches("challenge_two_fields.txt");
  // An has two characters and is one short. The 7 is long enough for its phone question, so the
  // first field alone keeps Continue disabled.
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "An");
  typeAnswer(screen, QChallengeViewController::kSecondFieldTag, "7");
  // Three characters needed, one where the label says "phone".
  EXPECT_FALSE(continueEnabled(screen));
  // Added to An this gives "Ann-Marie " with its trailing space, ten characters in all.
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "n-Marie ");
  EXPECT_TRUE(continueEnabled(screen));
  // A 17th character is refused; deleting always works.
  auto first = field(screen, QChallengeViewController::kFirstFieldTag);
  driver->tap(first->textField());
  // Twelve more characters would make 22. Six fit before the limit of 16 and the rest are dropped,
  // so six deletions bring back the earlier text.
  driver->type("xxxxxxxxxxxx");
  EXPECT_EQ(first->textField()->storedText().size(), 16u);
  for (int i = 0; i < 6; ++i) driver->deleteBackward();
  driver->advance(0.1);
  EXPECT_EQ(first->textField()->storedText(), "Ann-Marie ");
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  // The hyphen and the trailing space stay visible in the field but are removed from what is sent.
  EXPECT_EQ(sentAnswers()[0]["answer"], "AnnMarie");
}

TEST_F(QChallengeScreensTest, ADateAnswerIsFormattedAsTypedAndSentYearFirst) {
  auto screen = openQuestions("dated.customer@example.com");
  ASSERT_TRUE(screen);
  // Two digits complete the month, and the slash is added without being typed.
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "07");
  auto date = field(screen, QChallengeViewController::kFirstFieldTag);
  EXPECT_EQ(date->textField()->storedText(), "07/");
  // The slash can be deleted, but with two digits left it returns after a short delay: still
  // absent right after the deletion, present 0.06 s later. Typing 19 then continues behind it.
  driver->deleteBackward();
  EXPECT_EQ(date->textField()->storedText(), "07");
  driver->advance(0.06);
  EXPECT_EQ(date->textField()->storedText(), "07/");
  driver->type("19");
  driver->advance(0.1);
  EXPECT_EQ(date->textField()->storedText(), "07/19");
  ASSERT_TRUE(driver->tapRowWithText("Teal"));
  driver->advance(0.1);
  expectDumpMatches("challenge_date.txt");
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  // The field's 07/19 is turned round for the service: the year 19 is written out as 2019 and put
  // before the month 07, which gives 201907.
  EXPECT_EQ(sentAnswers()[0], (json{{"answer", "201907"}, {"subQuestionId", "dt-1"}}));
}

TEST_F(QChallengeScreensTest, AChallengeWithoutSubQuestionsTakesOneLongAnswer) {
  auto screen = openQuestions("single.customer@example.com");
  ASSERT_TRUE(screen);
  expectDumpMatches("challenge_single.txt");
  auto single = field(screen, QChallengeViewController::kSingleFieldTag);
  ASSERT_TRUE(single);
  driver->tap(single->textField());
  // One character over the limit for this field, which is 100 and not the 16 of the sub-question
  // fields.
  driver->type(std::string(101, 'a'));
  EXPECT_EQ(single->textField()->storedText().size(), 100u);
  // Clearing the field in code leaves the keyboard on it, so the next text can be typed without
  // another tap.
  single->setTextFieldText("");
  driver->type("Hill Side");
  driver->advance(0.1);
  EXPECT_TRUE(continueEnabled(screen));
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  // The space inside the answer is kept here, whereas the sub-question answers are stripped of
  // their punctuation.
  EXPECT_EQ(sentAnswers()[0], (json{{"answer", "Hill Side"}, {"subQuestionId", ""}}));
}

// Mended: rebuilt rows reuse their answer view; the field list never grows.
TEST_F(QChallengeScreensTest, ReloadingTheTableAddsNoAnswerViewsOrFields) {
  auto screen = openQuestions("typein.customer@example.com");
  ASSERT_TRUE(screen);
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Ann");
  // The count before the reloads is the baseline. Comparing with it, and not with a fixed number,
  // checks for growth alone.
  const auto fields = screen->typeInTextFields().size();
  for (int i = 0; i < 3; ++i) {
    // Each round forces a full layout pass, and the wait lets work put off by it finish. The typed
    // answer has to survive all three.
    screen->view()->setNeedsLayout();
    screen->view()->layoutIfNeeded();
    driver->advance(0.1);
  }
  EXPECT_EQ(screen->typeInTextFields().size(), fields);
  EXPECT_EQ(field(screen, QChallengeViewController::kFirstFieldTag)->textField()->storedText(), "Ann");
  for (const auto& cell : screen->challengeQuestionsView()->visibleCells()) {
    // A second subview in a cell would mean that a rebuilt row had added another answer view over
    // the one it already had.
    EXPECT_LE(cell->contentView()->subviews().size(), 1u);
  }
}

// ---------------------------------------------------------------- replies

TEST_F(QChallengeScreensTest, AFurtherChallengeIsReportedThenReplacesTheScreen) {
  auto screen = openQuestions("second.customer@example.com");
  ASSERT_TRUE(screen);
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  driver->tap("Continue");
  // waitFor is used because settleUntil lets a further second pass once its condition holds, and
  // by then the replacement, due after 0.1 s, would already be on top.
  ASSERT_TRUE(waitFor([&] { return alertMessage() == "Identity not confirmed"; }));
  // The report comes first; the replacement follows 0.1 s later.
  EXPECT_EQ(topScreen(), screen);
  driver->advance(0.1);
  ASSERT_TRUE(settleUntil([&] { return topScreen() != screen && topClass() == "QChallengeViewController"; }));
  auto replacement = top<QChallengeViewController>();
  EXPECT_TRUE(replacement->retry());
  // There is a single challenge screen in the stack: the new one took the old one's place, so Back
  // leads to the options and not to the questions already answered.
  EXPECT_EQ(stackShape(), "QSignInViewController > QStepupOptionsViewController > QChallengeViewController");
  // The alert is still up over the new screen and has to be answered before the bar's button is
  // tapped.
  ASSERT_TRUE(driver->chooseAlertButton(platform::AlertStack::shared().top()->alertButtonTitles().front()));
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
}

// The parameter says whether the screen belongs to the password reset (true) or to an ordinary
// sign-in (false).
class QChallengeNewTermsTest : public QChallengeScreensTest, public ::testing::WithParamInterface<bool> {};

// New terms after the answers open the terms screen; in the reset flow the new-password screen follows.
TEST_P(QChallengeNewTermsTest, NewTermsAfterTheAnswersOpenTheTermsScreen) {
  const bool reset = GetParam();
  signInChallenged("questions.customer@example.com");
  auto info = top<QStepupOptionsViewController>()->challengeInfo();
  // Built by hand so that the flow flag is in place before the push; the challenge itself is taken
  // from the options already on screen.
  auto screen = std::make_shared<QChallengeViewController>();
  screen->setChallengeInfo(info);
  screen->setOtpFlow(reset);
  push(screen);
  driver->advance(0.1);
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  // The two flows send their answers to different addresses, so the scripted reply has to wait at
  // the one this run will use.
  sandbox->answerNext(reset ? kAnswerCheckPath : kStepUpGrantPath, 200,
                      R"({"status":"ACCEPT_NEW_TERMS","tncEntryInfo":[{"guid":"tc-2024-terms"}]})");
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QUpdatedTCViewController"; }));
  auto terms = top<QUpdatedTCViewController>();
  // Holds in both directions: the reset must have a new-password screen to follow, and the sign-in
  // must not.
  EXPECT_EQ(std::dynamic_pointer_cast<QOTPCreatePasswordViewController>(terms->nextController()) != nullptr, reset);
  // With the terms still open, no intent may have been created yet.
  EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
}

// Bool() supplies false and true, so the test runs once for each flow.
INSTANTIATE_TEST_SUITE_P(SignInAndReset, QChallengeNewTermsTest, ::testing::Bool());

TEST_F(QChallengeScreensTest, TheAnswerCheckIsUsedOutsideTheTokenFlow) {
  auto screen = openQuestions("questions.customer@example.com");
  ASSERT_TRUE(screen);
  // Switched off after the questions are open: the sign-in that leads to them still runs as usual,
  // and only the sending of the answers takes the other path.
  QSDKManager::sharedInstance()->setOAuthFlowEnabled(false);
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  // Counted before the tap, so that grants made on the way here do not disturb the comparison.
  const auto grants = sandbox->requestsTo(kStepUpGrantPath).size();
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReviewAndContinueViewController"; }));
  EXPECT_EQ(sandbox->requestsTo(kStepUpGrantPath).size(), grants);
  EXPECT_EQ(sandbox->requestsTo(kAnswerCheckPath).size(), 1u);
}

TEST_F(QChallengeScreensTest, ALockOut100050PopsOrCancels) {
  // What follows a lock depends on what lies beneath: with the options below, the screen pops back
  // to them and reports the lock; as the sole screen, it closes the whole checkout.
  for (bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "alone" : "above the options");
    std::shared_ptr<QChallengeViewController> screen;
    if (alone) {
      signInChallenged("questions.customer@example.com");
      auto info = top<QStepupOptionsViewController>()->challengeInfo();
      screen = std::make_shared<QChallengeViewController>();
      screen->setChallengeInfo(info);
      // show makes this the stack's first screen, so there are no options to go back to.
      show(screen);
    } else {
      screen = openQuestions("questions.customer@example.com");
    }
    ASSERT_TRUE(screen);
    typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
    ASSERT_TRUE(driver->tapRowWithText("Oslo"));
    sandbox->answerNext(
        kStepUpGrantPath, 400,
        R"({"errorResponse":{"status":400,"reason":"invalid_grant","details":[{"location":"QMG-00201"}]}})");
    driver->tap("Continue");
    if (alone) {
      // A navigation controller without a presenter has been dismissed.
      ASSERT_TRUE(settleUntil([&] { return !navigation()->presentingViewController(); }));
    } else {
      ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }))
          << stackShape() << " / " << alertTitle() << " / " << alertMessage();
      EXPECT_EQ(alertTitle(), "Account Locked");
      // Answered, as a customer must before typing anything else.
      EXPECT_TRUE(driver->chooseAlertButton("OK"));
    }
  }
}

// ---------------------------------------------------------------- re-authorisation

TEST_F(QChallengeScreensTest, EveryWayOutOfTheReAuthorisationRestoresTheOldToken) {
  for (bool barButton : {true, false}) {
    // Both exits are tried because the bar's button and a direct call to cancel() could reach the
    // token by different ways.
    SCOPED_TRACE(barButton ? "bar's Cancel" : "cancel()");
    signInChallenged("questions.customer@example.com");
    auto info = top<QStepupOptionsViewController>()->challengeInfo();
    auto tokens = QTokenManager::sharedInstance();
    // The order sets up the check: the old token is stored, saved as the snapshot, then replaced.
    // Saving after the replacement would preserve at-reauth, and restoring it would prove nothing.
    tokens->setAccessToken(std::string("at-before-reauth"));
    tokens->saveAccessTokenSnapshot();
    tokens->setAccessToken(std::string("at-reauth"));
    auto screen = std::make_shared<QReauthorizeChallengeViewController>();
    screen->setChallengeInfo(info);
    push(screen);
    if (barButton) {
      driver->tapLeftBarButton();
    } else {
      screen->cancel();
    }
    ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
    EXPECT_EQ(tokens->accessToken(), "at-before-reauth");
  }
}

TEST_F(QChallengeScreensTest, APassedReAuthorisationRunsThePendingActionAndLeaves) {
  signInChallenged("questions.customer@example.com");
  auto options = top<QStepupOptionsViewController>();
  int ran = 0;
  // Restricted access and a token snapshot are the state a re-authorisation begins with. A pass
  // must clear both, so both are set up here.
  QSDKManager::sharedInstance()->setRestrictedAccess(true);
  QTokenManager::sharedInstance()->saveAccessTokenSnapshot();
  // With this flag the row opens the re-authorisation's own challenge screen. It has to be set
  // before the tap, as does the action, which the options hand on.
  options->setReAuthorizeFlow(true);
  options->setDelegateFunctionActivity([&] { ++ran; });
  ASSERT_TRUE(driver->tapRowWithText("Confirm Account Details"));
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReauthorizeChallengeViewController"; }));
  auto screen = top<QReauthorizeChallengeViewController>();
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  driver->tap("Continue");
  // No next controller was given, so after the action has run the screen simply leaves and the
  // options show again. Waiting for both conditions avoids looking between the two steps.
  ASSERT_TRUE(settleUntil([&] { return ran == 1 && topClass() == "QStepupOptionsViewController"; }));
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());
  EXPECT_FALSE(QTokenManager::sharedInstance()->hasAccessTokenSnapshot());
  // A re-authorisation belongs to a checkout already under way, so it creates no intent.
  EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
}

// The re-authorisation's answers over the options of `user`: the token from before the
// re-authentication is the snapshot, the pending action counts its runs, `next` follows a pass.
class QReauthorizeRepliesTest : public QChallengeScreensTest {
 protected:
  std::shared_ptr<QReauthorizeChallengeViewController> openReauthorization(const std::string& user) {
    signInChallenged(user);
    auto tokens = QTokenManager::sharedInstance();
    tokens->setAccessToken(std::string("at-before-reauth"));
    tokens->saveAccessTokenSnapshot();
    tokens->setAccessToken(std::string("at-reauth"));
    QSDKManager::sharedInstance()->setRestrictedAccess(true);
    // Kept in the fixture so that a test can later check that this very screen, and not a new one,
    // is back on top.
    options = top<QStepupOptionsViewController>();
    options->setReAuthorizeFlow(true);
    options->setDelegateFunctionActivity([this] { ++ran; });
    // Reads the fixture's current next, so a test that wants another screen must assign it before
    // calling this helper.
    options->setNextController(next);
    driver->tapRowWithText("Confirm Account Details");
    settleUntil([&] { return topClass() == "QReauthorizeChallengeViewController"; });
    return top<QReauthorizeChallengeViewController>();
  }
  // Fills both questions but does not tap Continue, which leaves room to script the reply first.
  void answer(const std::shared_ptr<QReauthorizeChallengeViewController>& screen) {
    typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
    ASSERT_TRUE(driver->tapRowWithText("Oslo"));
    driver->advance(0.1);
  }
  bool inStack(const std::shared_ptr<platform::ViewController>& screen) const {
    // Held in a local variable so that begin and end belong to the same container. Screens are
    // compared by pointer, so another screen of the same class does not count.
    const auto stack = navigation()->viewControllers();
    return std::find(stack.begin(), stack.end(), screen) != stack.end();
  }

  std::shared_ptr<QStepupOptionsViewController> options;
  std::shared_ptr<QViewController> next = std::make_shared<QViewController>();
  int ran = 0;
};

// A pass runs the action and shows the next screen; new terms hand both to the terms screen; a lock
// (100050) is only reported. Only a pass ends the restriction and forgets the old token.
TEST_F(QReauthorizeRepliesTest, TheGrantsAnswerDecidesWhatFollows) {
  // Each case pairs a grant reply with its outcome: the screen on top, whether the challenge
  // screen has left the stack, and how often the action ran.
  struct Case {
    const char* name;
    std::optional<std::string> reply;  // scripted grant answer; none: the sandbox's own pass
    int status;
    std::string expectedTop;  // empty: the next screen
    bool screenLeaves;
    int runs;
  };
  const Case cases[] = {
      {"pass", std::nullopt, 200, "", true, 1},
      {"new terms", R"({"status":"ACCEPT_NEW_TERMS","tncEntryInfo":[{"guid":"tc-2024-terms"}]})", 200,
       "QReauthorizeUpdatedTCViewController", true, 0},
      {"locked", R"({"errorResponse":{"status":400,"reason":"invalid_grant","details":[{"location":"QMG-00201"}]}})",
       400, "QReauthorizeChallengeViewController", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the counter and the next screen start anew each round. The
    // next screen must be made before openReauthorization hands it to the options.
    ran = 0;
    next = std::make_shared<QViewController>();
    auto screen = openReauthorization("questions.customer@example.com");
    ASSERT_TRUE(screen);
    answer(screen);
    // Without a scripted reply the sandbox judges the answers itself, and Rex with Oslo passes.
    if (c.reply) sandbox->answerNext(kStepUpGrantPath, c.status, *c.reply);
    driver->tap("Continue");
    // A lock leaves the same screen on top, so an alert has to end the wait too; a changed screen
    // ends it in the other cases.
    ASSERT_TRUE(settleUntil([&] { return overlayDown() && (topScreen() != screen || !alertTitle().empty()); }));
    if (c.expectedTop.empty()) {
      EXPECT_EQ(topScreen(), next);
    } else {
      EXPECT_EQ(topClass(), c.expectedTop);
    }
    EXPECT_EQ(inStack(screen), !c.screenLeaves);
    EXPECT_EQ(ran, c.runs);
    const bool passed = c.runs == 1;
    // The restriction remains only after a lock and is already off once the terms screen has taken
    // over. The snapshot goes only with a pass, so leaving the terms can still bring the old token
    // back.
    EXPECT_EQ(QSDKManager::sharedInstance()->restrictedAccess(), std::string(c.name) == "locked");
    EXPECT_EQ(QTokenManager::sharedInstance()->hasAccessTokenSnapshot(), !passed);
    EXPECT_TRUE(sandbox->requestsTo(testing::kSetIntentPath).empty());
    if (auto terms = top<QReauthorizeUpdatedTCViewController>()) {
      EXPECT_EQ(terms->nextController(), next);
      // The action must have been handed on without being run, which the count of 0 above
      // confirms.
      ASSERT_TRUE(terms->delegateFunctionActivity());
    }
    if (std::string(c.name) == "locked") {
      EXPECT_EQ(alertTitle(), "Account Locked");
      EXPECT_TRUE(screen->a1());  // the answers stay for another try
    }
    // A lock leaves its alert up, and it has to be closed before a further round opens new
    // screens.
    if (auto alert = platform::AlertStack::shared().top())
      driver->chooseAlertButton(alert->alertButtonTitles().front());
  }
}

// A further challenge is reported and replaced at once by a fresh re-authorisation that keeps the
// action, the next screen and the old token (its Cancel still puts that token back).
TEST_F(QReauthorizeRepliesTest, AFurtherChallengeReplacesTheScreenAtOnceAndKeepsTheOldToken) {
  auto screen = openReauthorization("second.customer@example.com");
  ASSERT_TRUE(screen);
  answer(screen);
  driver->tap("Continue");
  ASSERT_TRUE(waitFor([&] { return alertMessage() == "Identity not confirmed"; }));
  // Read straight after the report, with no time allowed to pass: this variant swaps the screens
  // at once, where the sign-in's challenge waits 0.1 s.
  auto replacement = top<QReauthorizeChallengeViewController>();
  ASSERT_TRUE(replacement);
  EXPECT_NE(replacement, screen);
  EXPECT_FALSE(inStack(screen));
  EXPECT_TRUE(replacement->retry());
  EXPECT_EQ(replacement->nextController(), next);
  ASSERT_TRUE(replacement->delegateFunctionActivity());
  EXPECT_EQ(stackShape(), "QSignInViewController > QStepupOptionsViewController > QReauthorizeChallengeViewController");
  ASSERT_TRUE(driver->chooseAlertButton(platform::AlertStack::shared().top()->alertButtonTitles().front()));
  // Waits until the new question is drawn, so that cancelling acts on a screen that has finished
  // loading.
  settleUntil([&] { return dump().find("One more question, please") != std::string::npos; });
  replacement->cancel();
  ASSERT_TRUE(settleUntil([&] { return topScreen() == options; }));
  EXPECT_EQ(QTokenManager::sharedInstance()->accessToken(), "at-before-reauth");
  // Neither the further challenge nor the cancelling counts as a pass, so the pending action has
  // not run.
  EXPECT_EQ(ran, 0);
}

// Mended: Back on the re-authorisation's options also puts the earlier token back (the grant left
// the challenge's token in place).
TEST_F(QReauthorizeRepliesTest, BackFromTheOptionsRestoresTheOldToken) {
  signInChallenged("questions.customer@example.com");
  auto tokens = QTokenManager::sharedInstance();
  tokens->setAccessToken(std::string("at-before-reauth"));
  tokens->saveAccessTokenSnapshot();
  tokens->setAccessToken(std::string("at-reauth"));
  // No challenge screen is opened here: the flag on the options alone must make Back restore the
  // token.
  top<QStepupOptionsViewController>()->setReAuthorizeFlow(true);
  driver->tapLeftBarButton();
  ASSERT_TRUE(settleUntil([&] { return stackShape() == "QSignInViewController"; }));
  EXPECT_EQ(tokens->accessToken(), "at-before-reauth");
  // Restoring also uses up the snapshot, so a later exit cannot put the same token back again.
  EXPECT_FALSE(tokens->hasAccessTokenSnapshot());
}

// Only the first two of three sub-questions are asked for an answer and sent.
TEST_F(QChallengeScreensTest, AThirdSubQuestionIsShownButNeitherAnsweredNorSent) {
  sandbox->withState([](json& s) {
    // A reference into the sandbox's state, so the push changes the stored list itself. It has to
    // happen before the sign-in that fetches the questions.
    auto& set = s["credentials"]["securityQuestions"]["subQuestionList"];
    set.push_back(json{{"subQuestionId", "sq-3"},
                       {"questionLabel", "Favourite colour?"},
                       {"answerType", "SELECT"},
                       {"answerOptions", {"Blue", "Green"}}});
  });
  auto screen = openQuestions("questions.customer@example.com");
  ASSERT_TRUE(screen);
  // One section for each question, the unanswered third included.
  EXPECT_EQ(screen->challengeQuestionsView()->numberOfSections(), 3);
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  driver->advance(0.1);
  // Answering the first two is enough; a tap on the third question's option changes nothing.
  EXPECT_TRUE(continueEnabled(screen));
  ASSERT_TRUE(driver->tapRowWithText("Green"));
  driver->advance(0.1);
  driver->tap("Continue");
  // The overlay is part of the condition so that the reply has been dealt with before the request
  // is examined.
  ASSERT_TRUE(settleUntil([&] { return sandbox->lastRequestTo(kStepUpGrantPath).has_value() && overlayDown(); }));
  const json sent = sentAnswers();
  // Green was tapped as well but is not among the answers: the two entries are for the first two
  // questions, the last being sq-2.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["subQuestionId"], "sq-2");
}

// A review screen handed over as the next screen follows the intent's creation.
TEST_F(QChallengeScreensTest, AReviewScreenGivenAsNextFollowsTheIntent) {
  signInChallenged("questions.customer@example.com");
  auto review = std::make_shared<QReviewAndContinueViewController>();
  auto screen = std::make_shared<QChallengeViewController>();
  screen->setChallengeInfo(top<QStepupOptionsViewController>()->challengeInfo());
  // Given before the push. The same instance must end up on top, in place of a review screen the
  // flow would make for itself.
  screen->setNextController(review);
  push(screen);
  driver->advance(0.1);
  typeAnswer(screen, QChallengeViewController::kFirstFieldTag, "Rex");
  ASSERT_TRUE(driver->tapRowWithText("Oslo"));
  driver->tap("Continue");
  ASSERT_TRUE(settleUntil([&] { return topScreen() == review; }));
  // The intent is requested even though the next screen was supplied, unlike in the
  // re-authorisation, which sends none.
  EXPECT_FALSE(sandbox->requestsTo(testing::kSetIntentPath).empty());
}

// Cancel: hidden in the reset; elsewhere back to the options, or (none in the stack) sign-in anew.
TEST_F(QChallengeScreensTest, CancelLeavesByTheFlowsWay) {
  {
    SCOPED_TRACE("reset");
    signInChallenged("questions.customer@example.com");
    auto screen = std::make_shared<QChallengeViewController>();
    screen->setChallengeInfo(top<QStepupOptionsViewController>()->challengeInfo());
    screen->setOtpFlow(true);
    push(screen);
    driver->advance(0.5);
    const std::string text = dump();
    const auto at = text.find("  left:");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the dump's line about the left bar button, from its label up to the line break, so
    // that the word hidden elsewhere in the dump cannot satisfy the check.
    const std::string left = text.substr(at, text.find('\n', at) - at);
    EXPECT_TRUE(left.find("hidden") != std::string::npos || left.find("none") != std::string::npos) << left;
  }
  {
    SCOPED_TRACE("no options below");
    // The sign-in is opened without a challenge, so the stack below the pushed screen holds no
    // options to return to.
    auto signIn = open();
    auto screen = std::make_shared<QChallengeViewController>();
    screen->setChallengeInfo(std::make_shared<QChallengeInfo>());
    push(screen);
    driver->advance(0.5);
    driver->tapLeftBarButton();
    ASSERT_TRUE(settleUntil([&] { return stackShape() == "QSignInViewController"; }));
    // The old sign-in is still held by signIn, so a new screen cannot reuse its address, and
    // differing pointers prove that it was replaced.
    EXPECT_NE(topScreen(), signIn);
  }
}

}  // namespace
}  // namespace quor
