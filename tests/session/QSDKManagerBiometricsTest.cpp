/*
 * Covers two biometric dialogues of QSDKManager: the prompt at sign-in and the alert that offers
 * Touch ID. In the first test a scripted sensor answers the prompt, and the success callback reads
 * the refresh token through the context it is handed. The second drives the alert through a
 * UIDriver and checks what the answer does to the flags in QSignInManager and the token in
 * QTokenManager. Both store a token first, since keeping or losing it is part of the result.
 */
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "records/QDataStorageManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class QSDKManagerBiometricsTest : public testing::QuorTest {
 protected:
  // Collects what the callbacks report. The counters are atomic, so an answer may arrive on
  // another thread; code and token are plain, and for sensor answers they are read only after the
  // global queue is idle.
  struct Outcome {
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
    std::optional<long> code;
    std::optional<std::string> token;
  };
  // Asks for the prompt; the success reads the stored token through the context it is given.
  void prompt(Outcome& out) {
    // Both callbacks hold out by reference, so it must stay alive until the answer is in. The
    // tests wait for the global queue before their Outcome goes out of scope.
    QSDKManager::sharedInstance()->setUpBiometricAuthenticationWithSuccess(
        [&out](const platform::AuthenticationContext& context) {
          out.token = QTokenManager::sharedInstance()->fetchRefreshToken(context);
          ++out.successes;
        },
        [&out](const platform::Error& error) {
          out.code = error.code();
          ++out.failures;
        });
  }
};

TEST_F(QSDKManagerBiometricsTest, ThePromptAnswersOnceAndItsPassAloneOpensTheToken) {
  QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-1"));

  // A device without biometrics fails at once, without a prompt.
  Outcome unavailable;
  prompt(unavailable);
  EXPECT_EQ(unavailable.failures, 1);
  EXPECT_EQ(unavailable.code, platform::kAuthenticationErrorBiometryNotAvailable);
  EXPECT_TRUE(platform::Biometrics::shared().evaluations().empty());

  auto& sensor = platform::Biometrics::shared();
  sensor.setAvailable(true);
  // An empty value scripts a pass; an error code, as in the loop below, scripts that failure.
  sensor.scriptAnswer(std::nullopt);
  sensor.setHoldsAnswers(true);  // the customer's finger is not on the sensor yet
  Outcome passed, dropped;
  prompt(passed);
  EXPECT_TRUE(QSDKManager::sharedInstance()->isBiometricPromptShowing());
  prompt(dropped);  // while the first prompt shows
  sensor.releaseHeldAnswers();
  platform::DispatchQueue::global().waitUntilIdle();
  EXPECT_EQ(passed.successes, 1);
  EXPECT_EQ(passed.token, "rt-1");
  // Neither callback runs for a request made while a prompt shows: it is dropped, not queued. The
  // single evaluation below confirms that it did not reach the sensor.
  EXPECT_EQ(dropped.successes + dropped.failures, 0);
  ASSERT_EQ(sensor.evaluations().size(), 1u);
  EXPECT_EQ(sensor.evaluations()[0].reason, "Sign In to Quor Riduvori");
  EXPECT_EQ(sensor.evaluations()[0].fallbackTitle, "More Options");
  EXPECT_FALSE(QSDKManager::sharedInstance()->isBiometricPromptShowing());

  // Cancel and the fallback button are failures; nothing reads the token then.
  for (int code : {platform::kAuthenticationErrorUserCancel, platform::kAuthenticationErrorUserFallback}) {
    SCOPED_TRACE(code);
    sensor.scriptAnswer(code);
    Outcome failed;
    prompt(failed);
    platform::DispatchQueue::global().waitUntilIdle();
    EXPECT_EQ(failed.failures, 1);
    EXPECT_EQ(failed.code, code);
  }
  // A cancelled prompt leaves the stored token in place, unlike the Not Now answer in the next
  // test.
  EXPECT_TRUE(QTokenManager::sharedInstance()->hasRefreshToken());
}

TEST_F(QSDKManagerBiometricsTest, TheOptInAlertRecordsTheChoiceAndNotNowDropsTheToken) {
  platform::UIDriver driver;
  auto screen = std::make_shared<platform::ViewController>();
  driver.setRootViewController(screen);
  auto signIn = QSignInManager::sharedInstance();

  struct Case {
    const char* answer;
    bool allowed;
    bool tokenKept;
  };
  for (const Case& c : {Case{"Not Now", false, false}, Case{"Allow", true, true}}) {
    SCOPED_TRACE(c.answer);
    // Each case starts with no earlier choice, the flag allowed and a token stored. Starting from
    // allowed makes the false after Not Now a real change, and the token must be stored again
    // because the first case dropped it.
    signIn->resetTouchIDChoicesInKeychain();
    signIn->setTouchIDFeatureAllowedFlag(true);
    QTokenManager::sharedInstance()->storeRefreshToken(std::string("rt-1"));
    int completions = 0;
    QSDKManager::sharedInstance()->showTouchIDAlert(screen, [&completions] { ++completions; });
    driver.advance(0.5);
    auto alert = platform::AlertStack::shared().top();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Touch ID");
    EXPECT_EQ(alert->alertMessage(),
              "Touch ID enables you to login faster to Quor Riduvori. Would you like to enable it within this app?");
    EXPECT_EQ(alert->alertButtonTitles(), (std::vector<std::string>{"Not Now", "Allow"}));
    ASSERT_TRUE(driver.chooseAlertButton(c.answer));
    driver.advance(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(signIn->getTouchIDFeatureAllowedFlag(), c.allowed);
    // A refusal counts as a decision as much as a consent does, so the flag is true in both cases.
    EXPECT_TRUE(signIn->getTouchIDFeatureDecisionMadeFlag());
    EXPECT_EQ(QTokenManager::sharedInstance()->hasRefreshToken(), c.tokenKept);
  }

  // Below system 8 nothing is asked and the completion does not run.
  auto profile = platform::Device::current();
  profile.systemVersion = "7.1";
  platform::Device::setProfile(profile);
  int completions = 0;
  QSDKManager::sharedInstance()->showTouchIDAlert(screen, [&completions] { ++completions; });
  driver.advance(0.5);
  EXPECT_FALSE(platform::AlertStack::shared().top());
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace quor
