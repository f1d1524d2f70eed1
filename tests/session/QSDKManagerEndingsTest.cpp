/*
 * Checks the ways an open checkout ends: cancel, plain close, error, inactivity and logout, with
 * the alerts shown on the way. A checkout is already on screen when a test begins; the test drives
 * the shared manager, then reads what the merchant recorded, the token and intent stores and the
 * alert stack. An ending has two stages: some effects show at once, while the dismissal and the
 * replacement of the shared manager come after advance moves the test clock. Where that matters, a
 * test holds the manager it started with and asks for sharedInstance again to see the new one.
 */
#include "flows/signin/QSignInViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/http/URLError.h"
#include "platform/ui/Application.h"
#include "platform/ui/PresentedAlert.h"
#include "platform/ui/Window.h"
#include "records/QDataModel.h"
#include "records/QLocalSessionMonitor.h"
#include "services/QIntentManager.h"
#include "services/QTokenManager.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "tests/session/RecordingMerchant.h"
#include "tests/support/QuorTest.h"
#include "ui/QNavigationController.h"

namespace quor {
namespace {

using testing::RecordingMerchant;

// An open checkout over a host window, started through the library entry.
class QSDKManagerEndingsTest : public testing::QuorTest {
 protected:
  // The merchant is set on both the library and the manager before the checkout starts. The screen
  // is looked for after a turn of the clock, and a failed assertion here keeps the test body from
  // running without a checkout.
  void SetUp() override {
    QuorTest::SetUp();
    window = std::make_shared<platform::Window>();
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    merchant = std::make_shared<RecordingMerchant>();
    auto library = QMCommLibrary::sharedInstance();
    library->setDelegate(merchant);
    library->setQuorServer(1);
    QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
    library->checkoutWithPayment(merchant->payment);
    advance(1);
    ASSERT_TRUE(QSDKManager::sharedInstance()->navVC());
  }

  // Null when no alert is showing, which the last check of CentralErrorPresenter relies on.
  static std::shared_ptr<platform::PresentedAlert> topAlert() { return platform::AlertStack::shared().top(); }

  static std::size_t recognizersOnWindow(const std::shared_ptr<platform::Window>& w) {
    return w->gestureRecognizers().size();
  }

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<RecordingMerchant> merchant;
};

TEST_F(QSDKManagerEndingsTest, OneTouchRecogniserRemovedAtClose) {
  auto sdk = QSDKManager::sharedInstance();
  // Counted with the checkout already up, so the later differences measure just what the status
  // changes add.
  const auto before = recognizersOnWindow(window);
  sdk->setCurrentSDKStatus(1);
  // Setting status 1 twice must not stack a second recogniser: the count goes up by one, not two.
  sdk->setCurrentSDKStatus(1);
  EXPECT_EQ(recognizersOnWindow(window), before + 1);
  // Leaving for status 2 and coming back to 1 must neither lose the recogniser nor add another.
  sdk->setCurrentSDKStatus(2);
  sdk->setCurrentSDKStatus(1);
  EXPECT_EQ(recognizersOnWindow(window), before + 1);

  // A touch only extends the session and is never taken from the app.
  sdk->setCurrentSDKStatus(2);
  int extended = 0;
  sdk->setAccessTokenExtensionBlock([&] { ++extended; });
  platform::Touch touch;
  // The extension block runs as a side effect of the question whether to receive the touch, and
  // the answer is false, so the touch still goes to the app's own views.
  EXPECT_FALSE(sdk->gestureRecognizerShouldReceiveTouch(*sdk->touchRecognizer(), touch));
  EXPECT_EQ(extended, 1);

  // The count is read without advancing the clock: the recogniser has to leave the host's window
  // during the call, not with the later dismissal.
  sdk->closeSDKWithCompletionHandler(nullptr);
  EXPECT_EQ(recognizersOnWindow(window), before);
}

TEST_F(QSDKManagerEndingsTest, CancelWithoutIntent) {
  auto sdk = QSDKManager::sharedInstance();
  QTokenManager::sharedInstance()->setAccessToken("token");
  std::vector<std::string> order;
  // The merchant's event, status 3 and the cleared token are all checked before the clock moves,
  // so they belong to the call itself.
  sdk->cancelCheckout();
  EXPECT_EQ(merchant->events, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(sdk->currentSDKStatus(), 3);
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
  advance(1);  // the dismissal
  auto fresh = QSDKManager::sharedInstance();
  // Since sdk still owns the old manager, the new one cannot reuse its address and the comparison
  // is reliable.
  EXPECT_NE(fresh, sdk);
  EXPECT_EQ(fresh->currentSDKStatus(), 0);
  EXPECT_FALSE(fresh->navVC());
  EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

TEST_F(QSDKManagerEndingsTest, CloseCompletionRunsBeforeReplacement) {
  auto sdk = QSDKManager::sharedInstance();
  std::shared_ptr<QSDKManager> seen;
  std::shared_ptr<QuorLibraryDelegate> delegateSeen;
  // The handler runs from a later turn, as the empty seen after the call shows. At that moment
  // sharedInstance still returns the closing manager with its delegate, so a completion can reach
  // the merchant; the replacement follows.
  sdk->closeSDKWithCompletionHandler([&] {
    seen = QSDKManager::sharedInstance();
    delegateSeen = seen->quorLibrarydelegate().lock();
  });
  EXPECT_FALSE(seen);
  advance(1);
  EXPECT_EQ(seen, sdk);
  EXPECT_EQ(delegateSeen, merchant);
  EXPECT_NE(QSDKManager::sharedInstance(), sdk);
}

// The error close tells the merchant once the checkout is off screen; a second error, or one that
// arrives while a cancel is closing the checkout or after it closed, tells nothing more.
TEST_F(QSDKManagerEndingsTest, AnErrorCloseTellsTheMerchantOnceAfterTheClose) {
  auto sdk = QSDKManager::sharedInstance();
  sdk->closeSDKWithError(platform::Error("QErrorDomain", 100011));
  EXPECT_TRUE(merchant->events.empty()) << "not before the checkout is off screen";
  // This arrives while the first close is still under way. The recorded event carries 100011, so
  // the first error wins and the second is dropped, not queued.
  sdk->closeSDKWithError(platform::Error("QErrorDomain", 100015));
  advance(1);
  EXPECT_EQ(merchant->events, std::vector<std::string>{"failed 100011"});
  // Sent to the manager that replaced the closed one, where no checkout is up.
  QSDKManager::sharedInstance()->closeSDKWithError(platform::Error("QErrorDomain", 100015));
  advance(1);
  EXPECT_EQ(merchant->events.size(), 1u);

  merchant->events.clear();
  // The close replaced the manager, so the merchant is set on the new instance before the second
  // checkout starts.
  QSDKManager::sharedInstance()->setQuorLibrarydelegate(merchant);
  QMCommLibrary::sharedInstance()->checkoutWithPayment(merchant->payment);
  advance(1);
  sdk = QSDKManager::sharedInstance();
  ASSERT_TRUE(sdk->navVC());
  sdk->cancelCheckout();
  // The cancel has already told the merchant, so the error adds no second ending even though the
  // dismissal is still pending.
  sdk->closeSDKWithError(platform::Error("QErrorDomain", 100011));
  advance(1);
  EXPECT_EQ(merchant->events, std::vector<std::string>{"cancelled"});
}

TEST_F(QSDKManagerEndingsTest, InactivityReturnsToSignIn) {
  auto sdk = QSDKManager::sharedInstance();
  sdk->setCurrentSDKStatus(1);
  QTokenManager::sharedInstance()->setAccessToken("previous-customer");
  QIntentManager::sharedInstance()->setIntentIdForSession("intent-1");
  int logouts = 0;
  // Registered with this manager as the object, to count the logout notification of the checkout
  // under test.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, QSDKManager::kNotificationLogout, [&](const platform::Notification&) { ++logouts; }, sdk.get());

  // The two steps bracket the timeout: nothing after 479, one logout by 479 + 31 = 510. Moving the
  // limit outside that range breaks one of the two checks.
  advance(479);
  EXPECT_EQ(logouts, 0);
  advance(31);
  EXPECT_EQ(logouts, 1);
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Session Expired");
  EXPECT_EQ(alert->alertMessage(), "For security reasons, your session has timed out due to inactivity");
  // The expiry alert is not kept as the shared alert, and the status stays 1 while it waits; the
  // return to sign-in follows the button press.
  EXPECT_FALSE(sdk->sharedAlertView());
  EXPECT_EQ(sdk->currentSDKStatus(), 1);
  alert->pressButtonAtIndex(0);

  advance(0.3);
  EXPECT_EQ(sdk->currentSDKStatus(), 2);
  auto nav = sdk->navVC();
  // Sign-in is the sole controller on the stack, so the expired session's screens cannot be
  // reached by going back.
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  auto signIn = std::dynamic_pointer_cast<QSignInViewController>(nav->viewControllers()[0]);
  ASSERT_TRUE(signIn);
  EXPECT_TRUE(sdk->suppressTouchIDLogin());
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
  EXPECT_FALSE(QIntentManager::sharedInstance()->intentIdForSession());
  // The observer writes to the local logouts by reference, so it must go before this function
  // returns.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(QSDKManagerEndingsTest, ReturnToSignInClearsTokenWhateverTheCancelAnswers) {
  auto sdk = QSDKManager::sharedInstance();
  sdk->setCurrentSDKStatus(1);
  QIntentManager::sharedInstance()->setIntentIdForSession("intent-1");
  QIntentManager::CancelCompletion pending;
  // Stands in for the service and keeps the completion without calling it. A non-empty pending
  // proves the cancel was asked for, while the checks below show that sign-out does not wait for
  // its answer.
  QIntentManager::sharedInstance()->setCanceller([&](auto done, const std::string&) { pending = std::move(done); });
  QTokenManager::sharedInstance()->setAccessToken("previous-customer");
  sdk->logoutAndGoToSignIn();
  EXPECT_TRUE(pending);  // the service has not answered
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken());
  EXPECT_EQ(sdk->currentSDKStatus(), 2);
  EXPECT_FALSE(sdk->oAuthFlowEnabled());
}

TEST_F(QSDKManagerEndingsTest, LogoutOutsideAnActiveSessionOnlyResets) {
  auto sdk = QSDKManager::sharedInstance();
  auto nav = sdk->navVC();
  auto root = nav->viewControllers()[0];
  // No status 1 was set here, unlike in the test above, so the same call leaves the root screen in
  // place and ends at status 0.
  sdk->logoutAndGoToSignIn();
  EXPECT_EQ(sdk->currentSDKStatus(), 0);
  EXPECT_EQ(nav->viewControllers()[0], root);
}

TEST_F(QSDKManagerEndingsTest, CentralErrorPresenter) {
  // The flag signsOut expects status 2 instead of 1 after the error, and stored expects the alert
  // to be kept as sharedAlertView. Codes 100064 and 100038 share their text and differ just in
  // signing out.
  struct Case {
    long code;
    std::string title;
    std::string message;
    std::string button;
    bool signsOut;
    bool stored;
  } cases[] = {
      {100064, "",
       "Sorry, for your protection and to prevent unauthorized access, we've temporarily locked your account. Try "
       "again later, or create a new account.",
       "OK", false, true},
      {100038, "",
       "Sorry, for your protection and to prevent unauthorized access, we've temporarily locked your account. Try "
       "again later, or create a new account.",
       "OK", true, true},
      {100050, "Account Locked",
       "For your protection and to prevent unauthorized access, we've locked your account. Please reset your password "
       "or contact customer support.",
       "OK", false, true},
      {100106, "Account Locked",
       "For your protection and to prevent unauthorized access, we've locked your account. Please contact customer "
       "support.",
       "Close", false, true},
      {platform::kURLErrorNotConnectedToInternet, "",
       "We apologize for any inconvenience, but we\u2019re experiencing some technical difficulties. Please try again "
       "later.",
       "OK", false, true},
      {100021, "", "Quor Riduvori integration problem", "OK", false, false},
  };
  for (const auto& c : cases) {
    auto sdk = QSDKManager::sharedInstance();
    // Both values are reset per case: 100038 leaves status 2 behind, and a kept alert would spoil
    // the check of a case that stores none.
    sdk->setSharedAlertView(nullptr);
    sdk->setCurrentSDKStatus(1);
    // The domain is arbitrary on purpose: the code alone selects the alert, even for the URL
    // error.
    sdk->handleError(platform::Error("AnyDomain", c.code));
    auto alert = topAlert();
    ASSERT_TRUE(alert) << c.code;
    EXPECT_EQ(alert->alertTitle(), c.title) << c.code;
    EXPECT_EQ(alert->alertMessage(), c.message) << c.code;
    EXPECT_EQ(alert->alertButtonTitles(), std::vector<std::string>{c.button}) << c.code;
    EXPECT_EQ(sdk->currentSDKStatus(), c.signsOut ? 2 : 1) << c.code;
    EXPECT_EQ(sdk->sharedAlertView() != nullptr, c.stored) << c.code;
    // Clears the alert so that the next case, and the final check that no error shows nothing, do
    // not see this one.
    alert->pressButtonAtIndex(0);
  }
  QSDKManager::sharedInstance()->handleError(std::nullopt);
  EXPECT_FALSE(topAlert());
}

// One alert of the presenter at a time, and none outlives the checkout.
TEST_F(QSDKManagerEndingsTest, APresenterAlertReplacesTheLastAndGoesWithTheCheckout) {
  auto sdk = QSDKManager::sharedInstance();
  const auto shown = [] { return platform::AlertStack::shared().visible().size(); };
  sdk->handleError(platform::Error("QErrorDomain", 100064));  // stored as the shared alert
  auto first = topAlert();
  sdk->handleError(platform::Error("QErrorDomain", 100021));  // not stored
  EXPECT_EQ(shown(), 1u);
  EXPECT_NE(topAlert(), first);
  EXPECT_FALSE(sdk->sharedAlertView());
  // The alert being replaced was not in sharedAlertView, so replacement cannot depend on that
  // field alone.
  sdk->handleError(platform::Error("QErrorDomain", 100010));  // not stored either
  EXPECT_EQ(shown(), 1u);
  EXPECT_EQ(topAlert()->alertMessage(),
            "Login was successful. However, an unexpected network error happened. Please check network connectivity "
            "and try again.");

  // The alert is gone as soon as the call returns, without a turn of the clock.
  sdk->closeSDKWithCompletionHandler(nullptr);
  EXPECT_EQ(shown(), 0u);
}

}  // namespace
}  // namespace quor
