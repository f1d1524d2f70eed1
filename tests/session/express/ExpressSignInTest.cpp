// The express panel's sign-in paths and the session controller's express sign-in services,
// against the sandbox.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QWelcomeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/base/Decimal.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/Label.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QMerchantConfig.h"
#include "services/QAddressManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "tests/session/express/ExpressTest.h"

namespace quor {
namespace {

using testing::kReturningCustomer;
using testing::kSandboxPassword;
using testing::kSetIntentPath;
using testing::kTokenPath;

class ExpressSignInTest : public testing::ExpressTest {
 protected:
  std::optional<std::string> campaign() const { return QuorAdTrackingManager::sharedInstance()->lastCampaignEvent(); }
  bool recorded(const std::string& event, const std::string& step) const {
    for (const auto& r : records) {
      auto e = r.find("E");
      auto s = r.find("STEP");
      if (e != r.end() && e->second == event && s != r.end() && s->second == step) return true;
    }
    return false;
  }
  // Types the password into the open panel and presses Go.
  void signInWithPassword(const std::string& password) {
    openCard();
    typePassword(password);
    driver->pressReturn();
  }
  // The presented root and the screens it leads to, by class name ("A>B>C").
  static std::string presentedChain() {
    auto nav = QSDKManager::sharedInstance()->navVC();
    if (!nav || !nav->presentingViewController() || nav->viewControllers().empty()) return "";
    std::string chain;
    auto screen = std::dynamic_pointer_cast<QViewController>(nav->viewControllers().front());
    for (; screen; screen = screen->nextController()) chain += (chain.empty() ? "" : ">") + screen->className();
    return chain;
  }
  void closeCheckout() {
    QSDKManager::sharedInstance()->closeSDKWithCompletionHandler(nullptr);
    driver->advance(1);
  }
  void dropCardsAndAddresses() {
    sandbox->withState([](nlohmann::json& s) {
      s["customers"]["returning"]["cards"] = nlohmann::json::array();
      s["customers"]["returning"]["addresses"] = nlohmann::json::array();
    });
  }
  void requireShippingAddress(bool required) {
    merchant->payment->setIsShippingAddressRequired(required);
    QDataModel::sharedInstance()->setPaymentInfo(merchant->payment);
  }
  static void allowWelcomePage() {
    auto config = QMerchantConfig::sharedInstance();
    config->setStatus(2);
    config->setAllowCustomBranding(true);
    config->setReturningUserWelcomeMessage(std::string("Welcome back"));
    config->setLogoImageFullPath(std::string("/merchant/logo.png"));
  }
};

// ---------------------------------------------------------------- path A: password

TEST_F(ExpressSignInTest, APasswordFromThePanelOpensTheCheckoutAtTheReview) {
  rememberCustomer();
  placePanel();
  // A tap on the bar with no password only slides the card.
  driver->tap(panel->expressCheckoutButton());
  driver->advance(0.31);
  EXPECT_TRUE(cardAtRight());
  EXPECT_FALSE(sandbox->lastRequestTo(kTokenPath));
  typePassword(kSandboxPassword);
  driver->pressReturn();
  EXPECT_TRUE(panel->cardArtImage()->spinnerView()->isHidden() == false);
  ASSERT_TRUE(settleUntil([&] { return presentedStack() == "QReviewAndContinueViewController"; }))
      << presentedStack() << (merchant->events.empty() ? std::string() : merchant->events.back());
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_FALSE(cardAtRight());
  EXPECT_TRUE(panel->passwordTextField()->password().empty());
  EXPECT_TRUE(panel->cardArtImage()->spinnerView()->isHidden());
  EXPECT_TRUE(recorded("button_click", "merchant_screen"));
  EXPECT_FALSE(QSDKManager::sharedInstance()->restrictedAccess());
}

TEST_F(ExpressSignInTest, TooShortAndRefusedPasswordsAreAlertsAndNothingIsSent) {
  rememberCustomer();
  placePanel();
  signInWithPassword("abc12");
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->alertMessage(), "Password must contain at least 6 characters.");
  EXPECT_EQ(topAlert()->alertButtonTitles(), std::vector<std::string>{"OK"});
  EXPECT_TRUE(cardAtRight());
  EXPECT_FALSE(panel->cardArtImage()->label()->isHidden());
  driver->chooseAlertButton("OK");

  driver->tap(panel->passwordTextField());
  driver->deleteBackward(5);
  typePassword("aaabbbcc");  // a run of three: the policy refuses it
  driver->pressReturn();
  ASSERT_TRUE(settleUntil([&] { return topAlert() != nullptr; }));
  EXPECT_EQ(topAlert()->alertMessage(), "Invalid password");
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_TRUE(panel->cardArtImage()->spinnerView()->isHidden());
  EXPECT_FALSE(panel->cardArtImage()->label()->isHidden());
  EXPECT_NEAR(timerLeft(), 20, 1.5);
  EXPECT_FALSE(sandbox->lastRequestTo(kTokenPath));
}

TEST_F(ExpressSignInTest, AFailedPreCheckStopsTheSpinnerAndSendsNothing) {
  rememberCustomer();
  placePanel();
  openCard();
  driver->drain();
  ASSERT_TRUE(cardAtRight());
  merchant->payment->setAmount(platform::Decimal::fromString("-1.00"));
  typePassword(kSandboxPassword);
  driver->pressReturn();
  ASSERT_TRUE(settleUntil([&] { return !merchant->errors.empty(); }));
  driver->drain();
  EXPECT_TRUE(panel->cardArtImage()->spinnerView()->isHidden());
  EXPECT_FALSE(panel->cardArtImage()->label()->isHidden());
  EXPECT_TRUE(cardAtRight());
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_FALSE(sandbox->lastRequestTo(kTokenPath));
  EXPECT_FALSE(topAlert());
}

TEST_F(ExpressSignInTest, TheTouchIDOptInLetsTheWindowTakeTouchesWhileItWaits) {
  rememberCustomer();
  platform::Biometrics::shared().setAvailable(true);
  placePanel();
  signInWithPassword(kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return topAlert() != nullptr; }));
  EXPECT_EQ(topAlert()->alertTitle(), "Touch ID");
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_FALSE(sandbox->lastRequestTo(kTokenPath));
  // The grant's reply is held, so the window is seen blocked while the sign-in is under way
  // however quickly the reply would come.
  sandbox->delayNext(kTokenPath, 2);
  driver->chooseAlertButton("Not Now");
  EXPECT_FALSE(keyWindowTakesTouches());
  ASSERT_TRUE(settleUntil([&] { return presentedStack() == "QReviewAndContinueViewController"; })) << presentedStack();
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_TRUE(QSignInManager::sharedInstance()->getTouchIDFeatureDecisionMadeFlag());
}

TEST_F(ExpressSignInTest, AWrongPasswordShowsTheErrorAndGivesTheWindowBack) {
  rememberCustomer();
  placePanel();
  signInWithPassword("Wrong1pass!");
  ASSERT_TRUE(settleUntil([&] { return topAlert() != nullptr; }));
  EXPECT_EQ(presentedStack(), "");
  EXPECT_FALSE(QSDKManager::sharedInstance()->navVC());
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_TRUE(panel->passwordTextField()->password().empty());
  EXPECT_TRUE(panel->cardArtImage()->spinnerView()->isHidden());
  EXPECT_NEAR(timerLeft(), 20, 1.5);
  expectDumpMatches("express_wrong_password.txt");
}

TEST_F(ExpressSignInTest, AnEntryWhileACheckoutIsOpenStillAnswersAndTheWindowTakesTouches) {
  rememberCustomer();
  placePanel();
  // A checkout stack exists (opened from elsewhere).
  QSDKManager::sharedInstance()->setNavVC(QViewController::baseNavigationController());
  signInWithPassword(kSandboxPassword);
  ASSERT_TRUE(settleUntil([&] { return panel->cardArtImage()->spinnerView()->isHidden() && !cardAtRight(); }));
  EXPECT_TRUE(keyWindowTakesTouches());
  EXPECT_FALSE(sandbox->lastRequestTo(kTokenPath));
  EXPECT_FALSE(topAlert());

  std::vector<long> answers;
  auto session = QSDKManager::sharedInstance();
  session->signInForQuorExpressCheckout(kReturningCustomer, kSandboxPassword,
                                        [&](const auto& error) { answers.push_back(error ? error->code() : 0); });
  session->signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(
      [&](const auto& error, std::int32_t stage) { answers.push_back(error ? error->code() * 10 + stage : stage); });
  EXPECT_EQ(answers, (std::vector<long>{kQErrorExpressCheckoutInProgress, kQErrorExpressCheckoutInProgress * 10 + 1}));
}

TEST_F(ExpressSignInTest, AnIntentFailureReachesThePanelAsAFailure) {
  rememberCustomer();
  placePanel();
  sandbox->answerNext(kSetIntentPath, 500, "{}");
  std::vector<std::optional<platform::Error>> answers;
  QSDKManager::sharedInstance()->signInForQuorExpressCheckout(kReturningCustomer, kSandboxPassword,
                                                              [&](const auto& error) { answers.push_back(error); });
  ASSERT_TRUE(settleUntil([&] { return !answers.empty(); }));
  // The intent's own error, already shown by the intent step; nothing opened.
  ASSERT_TRUE(answers[0]);
  EXPECT_NE(answers[0]->code(), kQErrorExpressCheckoutInProgress);
  EXPECT_EQ(presentedStack(), "");
  EXPECT_EQ(answers.size(), 1u);
  // The stack that was never shown is gone with the closed checkout: the next sign-in runs.
  ASSERT_TRUE(settleUntil([&] { return !QSDKManager::sharedInstance()->navVC(); }));
  panel->assignDelegateToCheckoutButton();
  QSDKManager::sharedInstance()->signInForQuorExpressCheckout(kReturningCustomer, kSandboxPassword,
                                                              [&](const auto& error) { answers.push_back(error); });
  ASSERT_TRUE(settleUntil([&] { return presentedStack() == "QReviewAndContinueViewController"; })) << presentedStack();
  EXPECT_FALSE(answers.back());
}

// ---------------------------------------------------------------- the password sign-in's routing

TEST_F(ExpressSignInTest, AChallengeOrNewTermsGoBehindTheWelcomePage) {
  struct Case {
    const char* user;
    const char* next;
  };
  for (const Case& c : {Case{"questions.customer@example.com", "QStepupOptionsViewController"},
                        Case{"terms.customer@example.com", "QUpdatedTCViewController"}}) {
    SCOPED_TRACE(c.user);
    allowWelcomePage();
    std::vector<std::optional<platform::Error>> answers;
    QSDKManager::sharedInstance()->signInForQuorExpressCheckout(c.user, kSandboxPassword,
                                                                [&](const auto& error) { answers.push_back(error); });
    ASSERT_TRUE(settleUntil([&] { return !presentedStack().empty(); }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    EXPECT_EQ(presentedStack(), "QWelcomeViewController");
    auto welcome = std::dynamic_pointer_cast<QWelcomeViewController>(
        QSDKManager::sharedInstance()->navVC()->viewControllers().front());
    ASSERT_TRUE(welcome && welcome->nextController());
    EXPECT_EQ(welcome->nextController()->className(), c.next);
    QSDKManager::sharedInstance()->closeSDKWithCompletionHandler(nullptr);
    driver->advance(1);
  }
}

TEST_F(ExpressSignInTest, LoginIsRecordedForAChallengeOnlyWithoutTouchID) {
  for (bool touchID : {true, false}) {
    SCOPED_TRACE(touchID);
    platform::Biometrics::shared().setAvailable(touchID);
    QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(touchID);
    bool answered = false;
    QSDKManager::sharedInstance()->signInForQuorExpressCheckout("questions.customer@example.com", kSandboxPassword,
                                                                [&](const auto&) { answered = true; });
    ASSERT_TRUE(settleUntil([&] { return answered; }));
    EXPECT_EQ(campaign().has_value(), !touchID);
    QSDKManager::sharedInstance()->closeSDKWithCompletionHandler(nullptr);
    driver->advance(1);
  }
}

TEST_F(ExpressSignInTest, AfterTheIntentThePasswordSignInOpensTheScreenTheCustomerNeeds) {
  struct Case {
    const char* name;
    bool cards, shipping, welcome;
    const char* chain;
  };
  // In this order: the sandbox keeps the cards only for the first case.
  for (const Case& c : {Case{"cards", true, true, false, "QReviewAndContinueViewController"},
                        Case{"no cards", false, false, false, "QPaymentInstrumentViewController"},
                        Case{"no cards, shipping needed, welcome page", false, true, true,
                             "QWelcomeViewController>QSignupFlowAddressViewController>QPaymentInstrumentViewController>"
                             "QReviewAndContinueViewController"}}) {
    SCOPED_TRACE(c.name);
    if (!c.cards) dropCardsAndAddresses();
    requireShippingAddress(c.shipping);
    if (c.welcome) allowWelcomePage();
    std::vector<std::optional<platform::Error>> answers;
    QSDKManager::sharedInstance()->signInForQuorExpressCheckout(kReturningCustomer, kSandboxPassword,
                                                                [&](const auto& error) { answers.push_back(error); });
    ASSERT_TRUE(settleUntil([&] { return !presentedChain().empty(); }));
    EXPECT_EQ(presentedChain(), c.chain);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    closeCheckout();
  }
}

// ---------------------------------------------------------------- path B: Touch ID

TEST_F(ExpressSignInTest, TouchIDSignsInWithTheRefreshTokenStageByStage) {
  rememberBiometricCustomer();
  platform::Biometrics::shared().scriptAnswer(std::nullopt);
  placePanel();
  openCard();
  ASSERT_TRUE(settleUntil([&] { return presentedStack() == "QReviewAndContinueViewController"; })) << presentedStack();
  EXPECT_TRUE(QSDKManager::sharedInstance()->restrictedAccess());
  EXPECT_FALSE(cardAtRight());
  EXPECT_EQ(platform::Biometrics::shared().evaluations().size(), 1u);
}

TEST_F(ExpressSignInTest, TheFallbackButtonOpensTheFullCheckoutWithoutTouchID) {
  rememberBiometricCustomer();
  platform::Biometrics::shared().scriptAnswer(-3);
  placePanel();
  openCard();
  ASSERT_TRUE(settleUntil([&] { return !presentedStack().empty(); }));
  EXPECT_EQ(presentedStack(), "QSignInViewController");
  EXPECT_TRUE(QSDKManager::sharedInstance()->suppressTouchIDLogin());
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());
}

TEST_F(ExpressSignInTest, AFailedFingerprintDropsTheTokenUnlessTheMerchantStatusKeepsIt) {
  for (std::int32_t status : {100, 105}) {
    SCOPED_TRACE(status);
    rememberBiometricCustomer();
    platform::Biometrics::shared().scriptAnswer(-2);
    placePanel(status);
    QSDKManager::sharedInstance()->setCurrentMerchantAPIStatus(status);
    openCard();
    // The fingerprint's answer comes from the system's queue.
    // The fingerprint's answer comes from the system's queue; the failure sets the timer again.
    const std::size_t prompts = status == 100 ? 1u : 2u;
    ASSERT_TRUE(
        settleUntil([&] { return platform::Biometrics::shared().evaluations().size() == prompts && timerLeft() > 0; }));
    EXPECT_EQ(QTokenManager::sharedInstance()->hasRefreshToken(), status == 105);
    EXPECT_EQ(panel->failedAttemptToLaunchSDK(), status == 105);
    EXPECT_EQ(presentedStack(), "");
    EXPECT_GT(timerLeft(), 15);
    panel->removeFromSuperview();
  }
}

TEST_F(ExpressSignInTest, ASecondPromptWhileOneIsUpStillAnswers) {
  rememberBiometricCustomer();
  auto& sensor = platform::Biometrics::shared();
  sensor.setHoldsAnswers(true);
  sensor.scriptAnswer(std::nullopt);
  std::vector<std::int32_t> first, second;
  auto session = QSDKManager::sharedInstance();
  session->signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(
      [&](const auto&, std::int32_t stage) { first.push_back(stage); });
  session->signInForQuorExpressCheckoutWithRefreshTokenWithcompletion([&](const auto& error, std::int32_t stage) {
    EXPECT_EQ(error ? error->code() : 0, kQErrorExpressCheckoutInProgress);
    second.push_back(stage);
  });
  EXPECT_EQ(second, std::vector<std::int32_t>{1});
  sensor.releaseHeldAnswers();
  ASSERT_TRUE(settleUntil([&] { return first.size() == 3; }));
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 2, 4}));
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(ExpressSignInTest, WithoutCardsTheRefreshSignInAsksForThePasswordBeforeTheAddress) {
  rememberBiometricCustomer();
  platform::Biometrics::shared().scriptAnswer(std::nullopt);
  sandbox->withState([](nlohmann::json& s) {
    s["customers"]["returning"]["cards"] = nlohmann::json::array();
    s["customers"]["returning"]["addresses"] = nlohmann::json::array();
  });
  QDataModel::sharedInstance()->paymentInfo()->setIsShippingAddressRequired(true);
  merchant->payment->setIsShippingAddressRequired(true);
  std::vector<std::int32_t> stages;
  QSDKManager::sharedInstance()->signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(
      [&](const auto&, std::int32_t stage) { stages.push_back(stage); });
  ASSERT_TRUE(settleUntil([&] { return !presentedStack().empty(); }));
  EXPECT_EQ(stages, (std::vector<std::int32_t>{0, 2, 4}));
  auto root = QSDKManager::sharedInstance()->navVC()->viewControllers().front();
  EXPECT_EQ(root->className(), "QReauthorizeSignInViewController");
  auto next = std::static_pointer_cast<QViewController>(root)->nextController();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->className(), "QSignupFlowAddressViewController");
  EXPECT_EQ(next->nextController()->className(), "QPaymentInstrumentViewController");
}

TEST_F(ExpressSignInTest, TheRefreshSignInReportsEachStageAndRoutesWithoutTheWelcomePage) {
  struct Case {
    const char* name;
    const char* refreshSignIn;  // what the refresh grant answers ("" for success)
    const char* challenge;
    bool grantFails, intentFails;
    std::vector<std::int32_t> stages;
    const char* chain;
  };
  allowWelcomePage();
  for (const Case& c :
       {Case{"code challenge", "CHALLENGE", "code", false, false, {0, 2}, "QStepupOptionsViewController"},
        Case{"questions", "CHALLENGE", "questions", false, false, {0, 2}, "QChallengeViewController"},
        Case{"new terms", "ACCEPT_NEW_TERMS", "", false, false, {0, 2}, "QUpdatedTCViewController"},
        Case{"intent fails", "", "", false, true, {0, 2, 5}, ""},
        Case{"grant fails", "", "", true, false, {0, 3}, ""}}) {
    SCOPED_TRACE(c.name);
    rememberBiometricCustomer();
    platform::Biometrics::shared().scriptAnswer(std::nullopt);
    sandbox->withState([&](nlohmann::json& s) {
      auto& account = s["credentials"]["accounts"][kReturningCustomer];
      if (*c.refreshSignIn) {
        account["refreshSignIn"] = c.refreshSignIn;
        account["challenge"] = c.challenge;
      } else {
        account.erase("refreshSignIn");
      }
      if (c.grantFails) s["credentials"]["issued"]["refresh"].erase("rt-seed");
    });
    if (c.intentFails) sandbox->answerNext(kSetIntentPath, 500, "{}");
    std::vector<std::int32_t> stages;
    std::vector<long> codes;
    QSDKManager::sharedInstance()->signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(
        [&](const auto& error, std::int32_t stage) {
          stages.push_back(stage);
          codes.push_back(error ? error->code() : 0);
        });
    ASSERT_TRUE(settleUntil([&] { return stages == c.stages && (*c.chain == 0 || !presentedChain().empty()); }))
        << "stages reached: " << stages.size();
    driver->advance(1);
    EXPECT_EQ(stages, c.stages);
    EXPECT_EQ(presentedChain(), c.chain);
    if (c.grantFails) {
      EXPECT_EQ(codes.back(), kQErrorSignInUnexpected);
      EXPECT_FALSE(QSDKManager::sharedInstance()->navVC());
      // The grant's own error is shown by the central presenter.
      EXPECT_TRUE(topAlert());
    } else {
      EXPECT_EQ(codes, std::vector<long>(c.stages.size(), 0));
    }
    closeCheckout();
    for (int i = 0; i < 3 && topAlert(); ++i) driver->chooseAlertButton(topAlert()->alertButtonTitles().front());
  }
}

// ---------------------------------------------------------------- paths C, D, E

TEST_F(ExpressSignInTest, ACustomerWhoIsNotRememberedGetsTheFullCheckout) {
  placePanel();
  openCard();
  ASSERT_TRUE(settleUntil([&] { return !presentedStack().empty(); }));
  driver->advance(2.5);
  EXPECT_FALSE(cardAtRight());
}

TEST_F(ExpressSignInTest, AfterAFailedTouchIDUnderStatus105TheFullCheckoutIsCheckedFirst) {
  rememberBiometricCustomer();
  platform::Biometrics::shared().scriptAnswer(-2);
  placePanel(105);
  QSDKManager::sharedInstance()->setCurrentMerchantAPIStatus(105);
  openCard();
  ASSERT_TRUE(settleUntil([&] { return panel->failedAttemptToLaunchSDK(); }));
  driver->advance(21);
  ASSERT_FALSE(cardAtRight());
  // The customer is forgotten elsewhere; the merchant's payment is now invalid.
  QSignInManager::sharedInstance()->resetKeyChainList();
  merchant->payment->setAmount(platform::Decimal::fromString("-1.00"));
  openCard();
  // The pre-check refuses: the card comes back at once and no checkout starts.
  ASSERT_TRUE(settleUntil([&] { return !merchant->errors.empty(); }));
  driver->advance(0.31);
  EXPECT_FALSE(cardAtRight());
  EXPECT_EQ(merchant->errors.size(), 1u);
  EXPECT_EQ(presentedStack(), "");
  // Valid again: the full checkout opens after the check.
  merchant->payment->setAmount(platform::Decimal::fromString("25.00"));
  openCard();
  ASSERT_TRUE(settleUntil([&] { return !presentedStack().empty(); }));
  EXPECT_EQ(presentedStack(), "QSignUpViewController");
}

TEST_F(ExpressSignInTest, ForgotOpensTheResetOverTheSignInScreen) {
  struct Case {
    const char* remembered;
    std::optional<std::string> filled;
  };
  for (const Case& c : {Case{kReturningCustomer, std::string(kReturningCustomer)}, Case{"5551234567", std::nullopt}}) {
    SCOPED_TRACE(c.remembered);
    rememberCustomer(c.remembered);
    placePanel();
    openCard();
    driver->tap(panel->forgotLabel());
    EXPECT_FALSE(panel->isUserInteractionEnabled());
    driver->advance(0.19);
    EXPECT_FALSE(panel->isUserInteractionEnabled());
    EXPECT_EQ(presentedStack(), "");
    driver->advance(0.02);
    EXPECT_TRUE(panel->isUserInteractionEnabled());
    EXPECT_EQ(presentedStack(), "QSignInViewController,QOTPEnterEmailViewController");
    auto email = std::dynamic_pointer_cast<QOTPEnterEmailViewController>(
        QSDKManager::sharedInstance()->navVC()->topViewController());
    ASSERT_TRUE(email);
    EXPECT_EQ(email->userName(), c.filled);
    EXPECT_TRUE(recorded("link_click", "forgot_password"));
    QSDKManager::sharedInstance()->closeSDKWithCompletionHandler(nullptr);
    driver->advance(1);
    panel->removeFromSuperview();
  }
}

TEST_F(ExpressSignInTest, TheSignInLinkForgetsTheCustomerAndOpensTheFullCheckout) {
  rememberCustomer();
  placePanel();
  driver->tap(panel->settingsButton());
  driver->advance(0.31);
  ASSERT_FALSE(panel->signInButton()->isHidden());
  driver->tap(panel->signInButton());
  EXPECT_FALSE(QSignInManager::sharedInstance()->hasUserRememberedEmailAddress());
  EXPECT_TRUE(recorded("link_click", "sign_in"));
  ASSERT_TRUE(settleUntil([&] { return !presentedStack().empty(); }));
  EXPECT_TRUE(panel->bottomView()->isHidden());
}

}  // namespace
}  // namespace quor
