/*
 * Tests the prompt that asks a customer with restricted access for the password again before an
 * action. The fixture seeds the restriction and an access token, then pushes the prompt over a
 * plain screen and gives it a next screen and a counted action. A right password lifts the
 * restriction, runs the action and puts the next screen in the prompt's place; a challenge or new
 * terms hand that context to another screen instead. A wrong password or back leaves the
 * restriction standing and the action unrun.
 */
#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "tests/flows/signin/SignInScreenTest.h"

namespace quor {
namespace {

class QReauthorizeSignInViewControllerTest : public testing::SignInScreenTest {
 protected:
  void SetUp() override {
    SignInScreenTest::SetUp();
    QSDKManager::sharedInstance()->setRestrictedAccess(true);
    // The prompt takes this up as its old access token, so it has to be set before openPrompt
    // runs.
    QTokenManager::sharedInstance()->setAccessToken(std::string("at-from-refresh"));
  }
  // The prompt over a screen below it, for `userName` (none: nobody remembered).
  std::shared_ptr<QReauthorizeSignInViewController> openPrompt(const std::string& userName) {
    if (!userName.empty()) QSignInManager::sharedInstance()->rememberUserEmailAddress(userName);
    below = show(std::make_shared<QViewController>());
    prompt = std::make_shared<QReauthorizeSignInViewController>();
    prompt->setNextController(next);
    prompt->setDelegateFunctionActivity([this] { ++ran; });
    push(prompt);
    driver->advance(1);
    return prompt;
  }
  void enterPassword(const std::string& password) {
    typeIn(prompt->passwordField(), password);
    leaveFields(prompt);
    driver->tap(prompt->signInButtonForNewUser());
  }
  // Compares by identity, so it tells whether this very prompt is still anywhere in the stack, not
  // whether some screen of its class is.
  bool promptInStack() const {
    for (const auto& s : navigation()->viewControllers()) {
      if (s == prompt) return true;
    }
    return false;
  }
  bool restricted() const { return QSDKManager::sharedInstance()->restrictedAccess(); }

  std::shared_ptr<QViewController> below;
  std::shared_ptr<QReauthorizeSignInViewController> prompt;
  std::shared_ptr<QPaymentInstrumentViewController> next = std::make_shared<QPaymentInstrumentViewController>();
  int ran = 0;
};

TEST_F(QReauthorizeSignInViewControllerTest, TheRightPasswordRunsTheActionShowsTheNextScreenAndLeaves) {
  openPrompt(testing::kReturningCustomer);
  EXPECT_EQ(prompt->oldAccessToken(), "at-from-refresh");
  EXPECT_EQ(prompt->usernameField()->textField()->storedText(), testing::kReturningCustomer);
  EXPECT_FALSE(prompt->usernameField()->editable());
  EXPECT_TRUE(prompt->passwordField()->textField()->isFirstResponder());
  expectDumpMatches("reauthorize_prompt.txt");
  enterPassword(testing::kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return topScreen() == next; }));
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(restricted());
  // The prompt is taken out from under the next screen, which is why one tap on back lands on the
  // screen below and not on the password form again.
  EXPECT_FALSE(promptInStack());
  // Back from the next screen returns below the prompt.
  driver->tapLeftBarButton();
  driver->advance(1);
  EXPECT_EQ(topScreen(), below);
}

TEST_F(QReauthorizeSignInViewControllerTest, AWrongPasswordOrBackPerformsNothing) {
  openPrompt(testing::kReturningCustomer);
  enterPassword("Wrong1!x");
  // Waiting for one token request shows that the password really was sent and refused, so the
  // counter and the restriction are checked after a true refusal.
  ASSERT_TRUE(settleUntil([&] { return sandbox->requestsTo(testing::kTokenPath).size() == 1 && overlayDown(); }));
  EXPECT_EQ(prompt->passwordField()->textField()->storedText(), "");
  EXPECT_FALSE(prompt->signInButtonForNewUser()->isEnabled());
  EXPECT_EQ(topScreen(), prompt);
  driver->chooseAlertButton("OK");
  driver->advance(1);
  driver->tapLeftBarButton();
  driver->advance(1);
  EXPECT_EQ(topScreen(), below);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(restricted());
}

TEST_F(QReauthorizeSignInViewControllerTest, AChallengeOrNewTermsTakeTheWholeContextAlong) {
  openPrompt("questions.customer@example.com");
  enterPassword(testing::kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QStepupOptionsViewController"; }));
  auto stepUp = std::dynamic_pointer_cast<QStepupOptionsViewController>(topScreen());
  EXPECT_TRUE(stepUp->reAuthorizeFlow());
  EXPECT_EQ(stepUp->oldAccessToken(), "at-from-refresh");
  EXPECT_EQ(stepUp->nextController(), next);
  ASSERT_TRUE(stepUp->delegateFunctionActivity());
  EXPECT_TRUE(restricted());
  EXPECT_FALSE(promptInStack());
  EXPECT_EQ(ran, 0);

  // The first round went through a sign-in, so the token is seeded again for the second prompt to
  // pick up.
  QTokenManager::sharedInstance()->setAccessToken(std::string("at-from-refresh"));
  openPrompt("terms.customer@example.com");
  enterPassword(testing::kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return topClass() == "QReauthorizeUpdatedTCViewController"; }));
  auto terms = std::dynamic_pointer_cast<QReauthorizeUpdatedTCViewController>(topScreen());
  EXPECT_EQ(terms->oldAccessToken(), "at-from-refresh");
  EXPECT_EQ(terms->nextController(), next);
  EXPECT_TRUE(restricted());
  EXPECT_FALSE(promptInStack());
}

// The customer cannot fill in a user name that is empty and not editable, so a correct password
// alone must leave the button disabled.
TEST_F(QReauthorizeSignInViewControllerTest, WithoutARememberedNameTheFormNeverBecomesValid) {
  openPrompt("");
  EXPECT_EQ(prompt->usernameField()->textField()->storedText(), "");
  EXPECT_FALSE(prompt->usernameField()->editable());
  typeIn(prompt->passwordField(), testing::kSandboxPassword);
  leaveFields(prompt);
  EXPECT_FALSE(prompt->signInButtonForNewUser()->isEnabled());
}

}  // namespace
}  // namespace quor
