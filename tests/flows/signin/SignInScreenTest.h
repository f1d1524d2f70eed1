#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/signin/QSignInViewController.h"
#include "platform/base/Decimal.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "records/QuorPaymentInfo.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "session/QSDKManager.h"
#include "tests/support/SandboxAccounts.h"
#include "tests/support/ScreenTest.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QLoadingViewController.h"

namespace quor::testing {

inline constexpr const char* kTokenPath = "/apps/qxo-mobile/oauth2/token";
inline constexpr const char* kSetIntentPath = "/wallet-services-web/xo/account/ARMGUID/intent";

// The sign-in screens over the sandbox: a merchant with a payment request, a United States
// checkout, and helpers to type, to wait for the service and to seed a remembered customer.
class SignInScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto model = QDataModel::sharedInstance();
    model->setQuorServer(2);
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->merchantAPIKey = std::string(kMerchantKey);
    auto payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(merchant);
    payment->setCurrency("usd");
    payment->setAmount(platform::Decimal::fromString("10.00"));
    model->setPaymentInfo(payment);
    setCheckoutLocale("US", "en-US");
  }

  static void setCheckoutLocale(const std::string& country, const std::string& locale) {
    auto locales = QLocaleManager::sharedInstance();
    locales->setUserEnrolledCountry(country);
    locales->setUserSelectedLocale(locale);
    locales->setUserLocale(locales->localeFromLocaleString(locale));
  }

  // The sign-in screen as the checkout's first screen, after its delayed focus.
  std::shared_ptr<QSignInViewController> open() {
    auto screen = show<QSignInViewController>();
    driver->advance(QBaseSignInViewController::kFocusDelay);
    return screen;
  }

  // A customer remembered on this device who allowed biometric sign-in and keeps a refresh token
  // the sandbox knows.
  void rememberBiometricCustomer(const std::string& refreshToken = "rt-seed") {
    auto signIn = QSignInManager::sharedInstance();
    signIn->rememberUserEmailAddress(std::string(kReturningCustomer));
    signIn->setTouchIDFeatureAllowedFlag(true);
    signIn->setTouchIDFeatureDecisionMadeFlag(true);
    QTokenManager::sharedInstance()->storeRefreshToken(refreshToken);
    sandbox->withState(
        [&](nlohmann::json& state) { state["credentials"]["issued"]["refresh"][refreshToken] = kReturningCustomer; });
    platform::Biometrics::shared().setAvailable(true);
  }

  // Types into a form field's input, key by key, after tapping it; a fixed field takes nothing.
  bool typeIn(const std::shared_ptr<QGlobalFormTextField>& field, const std::string& text) {
    if (!field || !field->editable() || !driver->tap(field->textField())) return false;
    driver->type(text);
    return true;
  }
  // Leaves the field being edited and lets the deferred re-checks run.
  void leaveFields(const std::shared_ptr<QBaseSignInViewController>& screen) {
    screen->view()->endEditing(true);
    driver->advance(0.2);
  }
  void signInWith(const std::shared_ptr<QSignInViewController>& screen, const std::string& user,
                  const std::string& password) {
    typeIn(screen->usernameField(), user);
    typeIn(screen->passwordField(), password);
    leaveFields(screen);
    driver->tap(screen->signInButtonForNewUser());
  }

  // Runs the app (service answers, delays, animations) until `done`.
  bool settleUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      if (done()) {
        driver->advance(1);
        return true;
      }
      waitFor(done, 0.05);
      driver->advance(0.05);
    }
    return done();
  }
  std::string topClass() const {
    auto top = topScreen();
    return top ? top->className() : std::string();
  }
  bool overlayDown() const { return QLoadingViewController::sharedInstance()->spinnerLoadCount() == 0; }
  static bool isStored(const char* key) { return QDataStorageManager::hasObjectForKey(key); }
};

}  // namespace quor::testing
