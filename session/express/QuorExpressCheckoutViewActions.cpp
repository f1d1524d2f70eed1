// The express panel's actions: the hand-over to the session, the password sign-in (path A), the
// arrival actions with the Touch ID sign-in (B) and the full checkout (C), "Forgot?" (D) and the
// "Sign in" link (E).
#include <memory>

#include "platform/base/Utf16.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "services/analytics/ZNTLogger.h"
#include "session/QMCommLibrary.h"
#include "session/QSDKManager.h"
#include "session/express/QCardArtView.h"
#include "session/express/QuorExpressCheckoutButton.h"
#include "session/express/QuorExpressCheckoutView.h"
#include "text/QLocalizedString.h"
#include "text/QValidator.h"
#include "ui/PasswordTextView.h"

namespace quor {

namespace {

constexpr double kRefreshSignInDelay = 0.2;
constexpr double kForgotDelay = 0.2;
constexpr double kSignInLinkDelay = 0.1;
constexpr double kFallbackLaunchDelay = 0.3;
constexpr double kFullCheckoutReturnDelay = 2;
constexpr std::size_t kMinimumPasswordLength = 6;
// The biometric prompt's fallback button ("More Options").
constexpr long kBiometricFallbackCode = -3;
// Compared with the merchant API status in refreshTokenAnswered. At 105 the refresh token stays
// and failedAttemptToLaunchSDK_ is raised; with another status the token is deleted and the flag
// lowered.
constexpr std::int32_t kMerchantStatusKeepsToken = 105;

// An empty optional answers false, so a callback can pass its answer straight in without first
// checking for success.
bool isInProgress(const std::optional<platform::Error>& error) {
  return error && error->code() == kQErrorExpressCheckoutInProgress;
}

}  // namespace

// ---------------------------------------------------------------- hand-over to the session

void QuorExpressCheckoutView::assignDelegateToCheckoutButton() {
  // The merchant is read once and the same values go to the session, the library and the data
  // model, all of them shared objects. Without a merchant they are overwritten with null, server 0
  // and no API key, so nothing from an earlier panel's checkout stays behind.
  auto merchant = expressCheckoutdelegate();
  auto session = QSDKManager::sharedInstance();
  session->setQuorLibrarydelegate(merchant);
  session->setQuorButtonType(1);
  const std::int32_t server = merchant ? merchant->quorServer() : 0;
  auto library = QMCommLibrary::sharedInstance();
  library->setDelegate(merchant);
  library->setQuorServer(server);
  auto payment = merchant ? merchant->paymentInfo() : nullptr;
  auto merchantInfo = payment ? payment->merchantInfo() : nullptr;
  auto record = QDataModel::sharedInstance();
  record->setPaymentInfo(payment);
  record->setMerchantapikey(merchantInfo ? merchantInfo->merchantAPIKey : std::nullopt);
  record->setQuorServer(server);
}

// Points the shared session back at this panel's button. It runs once a password sign-in has been
// started and again when the refresh-token sign-in answers.
void QuorExpressCheckoutView::reassignDelegateifUserLaunchesSdkmorethanoneTimeForSession() {
  auto session = QSDKManager::sharedInstance();
  session->setCheckoutButtonDelegate(expressCheckoutButton_);
  session->setQuorButtonType(1);
}

// Acts on whichever window is key at the moment of the call, and does nothing when there is none.
// Two calls can therefore reach different windows, which is why checkoutButtonClick also remembers
// the window it blocked.
void QuorExpressCheckoutView::setKeyWindowTakesTouches(bool takes) {
  if (auto window = platform::Application::sharedApplication().keyWindow()) window->setUserInteractionEnabled(takes);
}

void QuorExpressCheckoutView::runPreCheck(std::function<void(const std::optional<platform::Error>&)> answer) {
  auto merchant = expressCheckoutdelegate();
  std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
  // No error means the checkout may go on. The answer is dropped once the panel is gone, but the
  // lock here lasts just for the test and doesn't keep the panel alive during the callback, so
  // callers still lock their own weak pointer before using it.
  QMCommLibrary::sharedInstance()->checkForExpressCheckout(
      merchant ? merchant->paymentInfo() : nullptr,
      [weak, answer = std::move(answer)](std::optional<platform::Error> error) {
        if (weak.lock()) answer(error);
      });
}

// ---------------------------------------------------------------- path A: password

bool QuorExpressCheckoutView::isPasswordFieldLengthValid() const {
  // Counts UTF-16 units, not bytes: five "é" are ten bytes in UTF-8 but five units, so they are
  // too short, while three emoji of two units each reach six. A missing field counts as too short.
  return passwordTextField_ && platform::Utf16::length(passwordTextField_->password()) >= kMinimumPasswordLength;
}

// One tap has three outcomes, by what the field holds: nothing slides the card aside to show the
// field, one to five units bring the alert, and six or more start the pre-check and then the
// sign-in.
void QuorExpressCheckoutView::checkoutButtonClick() {
  if (!expressCheckoutButton_ || !cardArtImage_) return;
  expressCheckoutButton_->setTransparencyForLogoImage(cardMovedToRight_ ? 0 : 1);
  assignDelegateToCheckoutButton();
  if (passwordTextField_->password().empty()) {
    moveCardToRight();
    return;
  }
  cardArtImage_->showGoLabel(true);
  assignDelegateToCheckoutButton();
  if (!isPasswordFieldLengthValid()) {
    showErrorDialog(localized("Password must contain at least 6 characters."));
    return;
  }
  cardArtImage_->showSpinner(true);
  std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
  runPreCheck([weak](const std::optional<platform::Error>& error) {
    auto self = weak.lock();
    if (!self) return;
    if (error) {
      self->cardArtImage_->showSpinner(false);
      // The field may have changed while the pre-check ran, so the label follows what it holds
      // now.
      self->cardArtImage_->showGoLabel(!self->passwordTextField_->password().empty());
      return;
    }
    // A timer left running could slide the card back in the middle of the sign-in. From here each
    // way out either moves the card itself or sets the timer again.
    self->stopTimer();
    // The window blocked here takes touches again when the sign-in answers, even when the host
    // has let go of the panel meanwhile: the checkout still opens over that window.
    std::weak_ptr<platform::Window> blocked = platform::Application::sharedApplication().keyWindow();
    setKeyWindowTakesTouches(false);
    // The name and password are read after the pre-check, so what is sent is the field's text at
    // this moment, not at the tap.
    self->goButtonClickedWithUsername(self->getRememberedUserName().value_or(""), self->passwordTextField_->password(),
                                      [weak, blocked](const std::optional<platform::Error>& answer) {
                                        if (auto window = blocked.lock()) window->setUserInteractionEnabled(true);
                                        if (auto panel = weak.lock()) panel->finishPasswordSignIn(answer);
                                      });
  });
}

void QuorExpressCheckoutView::goButtonClickedWithUsername(
    const std::string& userName, const std::string& password,
    std::function<void(const std::optional<platform::Error>&)> completion) {
  // This way out never calls the completion, so it has to undo by itself what the caller did: the
  // spinner, the blocked window and the stopped timer.
  if (!QValidator::isValidPassword(password, std::string(), nullptr)) {
    cardArtImage_->showSpinner(false);
    cardArtImage_->showGoLabel(true);
    setKeyWindowTakesTouches(true);
    setTimerAction(kTimerSeconds, [](QuorExpressCheckoutView& p) { p.moveCardToLeft(); });
    showErrorDialog(localized("Invalid password"));
    return;
  }
  auto session = QSDKManager::sharedInstance();
  auto presenter = session->fetchBaseViewControllerForSDK();
  // The opt-in shows when the device supports Touch ID, no choice has been recorded yet and there
  // is a controller to present it over. If one of these is missing, the sign-in starts at once.
  if (QSignInManager::doesDeviceSupportTouchID() &&
      !QSignInManager::sharedInstance()->getTouchIDFeatureDecisionMadeFlag() && presenter) {
    // The customer answers the opt-in with the window taking touches again.
    setKeyWindowTakesTouches(true);
    std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
    // The name and password are captured by value, because the caller's references may be gone by
    // the time the customer answers. If the panel has gone too, the sign-in is given up, and the
    // window was already released above.
    session->showTouchIDAlert(presenter, [weak, userName, password, completion] {
      auto self = weak.lock();
      if (!self) return;
      setKeyWindowTakesTouches(false);
      self->finishGoButtonClickedWithUsername(userName, password, completion);
    });
    return;
  }
  finishGoButtonClickedWithUsername(userName, password, std::move(completion));
}

void QuorExpressCheckoutView::finishGoButtonClickedWithUsername(
    const std::string& userName, const std::string& password,
    std::function<void(const std::optional<platform::Error>&)> completion) {
  cardArtImage_->showSpinner(true);
  // A copy first: `password` may be the field's own value, which the field lets go of once it is
  // on its way.
  const std::string secret = password;
  passwordTextField_->passwordForRequest();
  QSDKManager::sharedInstance()->signInForQuorExpressCheckout(
      userName, secret, [completion](const std::optional<platform::Error>& error) {
        if (completion) completion(error);
      });
  // Logged once for each sign-in request, so taps that stop at the length check, the pre-check or
  // the password rules leave no event.
  sendZNTButtonClick();
  reassignDelegateifUserLaunchesSdkmorethanoneTimeForSession();
}

// The clean-up comes first because success, an open checkout and a real error all need it. After a
// real error the card stays out for another try, and the timer brings it back if none comes.
void QuorExpressCheckoutView::finishPasswordSignIn(const std::optional<platform::Error>& error) {
  cardArtImage_->showSpinner(false);
  // The completion has already released the window that was blocked; this covers the one that is
  // key now, which may be another.
  setKeyWindowTakesTouches(true);
  passwordTextField_->setFont(font_);
  cardArtImage_->showGoLabel(false);
  if (!error) {
    moveCardToLeft();
    return;
  }
  resetPasswordField();
  if (isInProgress(error)) {
    // Another checkout is open: nothing to tell the customer.
    moveCardToLeft();
    return;
  }
  QSDKManager::sharedInstance()->handleError(error);
  setTimerAction(kTimerSeconds, [](QuorExpressCheckoutView& p) { p.moveCardToLeft(); });
}

void QuorExpressCheckoutView::showErrorDialog(const std::string& message) {
  // There is no delegate, so nothing waits for OK: the caller's next steps run while the alert is
  // still up.
  auto alert = std::make_shared<platform::AlertView>("", message, std::weak_ptr<platform::AlertViewDelegate>(),
                                                     std::string("OK"));
  alert->show();
}

// ---------------------------------------------------------------- arrival: paths B and C

void QuorExpressCheckoutView::arrivalActions() {
  // Has to come before both branches, since the pre-check and the checkout work with the merchant
  // and payment handed over here.
  assignDelegateToCheckoutButton();
  std::weak_ptr<QuorExpressCheckoutView> weak = weakSelf();
  if (isUserRemebered()) {
    runPreCheck([weak](const std::optional<platform::Error>& error) {
      auto self = weak.lock();
      if (!self) return;
      if (error) {
        self->moveCardToLeft();
        return;
      }
      // If one of the three conditions fails, nothing more happens: the card stays where it is
      // with its timer untouched, and the customer can type the password.
      if (QSignInManager::doesDeviceSupportTouchID() && QSignInManager::didUserAcceptTouchID() &&
          QTokenManager::sharedInstance()->hasRefreshToken()) {
        self->stopTimer();
        self->later(kRefreshSignInDelay, [weak](QuorExpressCheckoutView&) {
          QSDKManager::sharedInstance()->signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(
              [weak](const std::optional<platform::Error>& answer, std::int32_t stage) {
                if (auto panel = weak.lock()) panel->refreshTokenAnswered(answer, stage);
              });
        });
      }
    });
    return;
  }
  // The card's return is scheduled by time alone and doesn't wait for the checkout to open or
  // close.
  auto openCheckout = [](QuorExpressCheckoutView& panel) {
    panel.launchSdk();
    panel.later(kFullCheckoutReturnDelay, [](QuorExpressCheckoutView& p) { p.moveCardToLeft(); });
  };
  // The flag is raised by refreshTokenAnswered at status 105. While it is up, a customer who isn't
  // remembered goes through the pre-check before the checkout opens; otherwise the checkout opens
  // directly.
  if (!failedAttemptToLaunchSDK_) {
    openCheckout(*this);
    return;
  }
  runPreCheck([weak, openCheckout](const std::optional<platform::Error>& error) {
    auto self = weak.lock();
    if (!self) return;
    if (error) {
      self->moveCardToLeft();
      return;
    }
    openCheckout(*self);
  });
}

void QuorExpressCheckoutView::refreshTokenAnswered(const std::optional<platform::Error>& error, std::int32_t stage) {
  reassignDelegateifUserLaunchesSdkmorethanoneTimeForSession();
  if (isInProgress(error)) {
    // Nothing started (a checkout is open or a prompt is up): only the card comes back.
    moveCardToLeft();
    return;
  }
  // The stage decides before the error does: once the biometric check has passed, the card goes
  // back even if a later step failed, and the token is left alone.
  switch (stage) {
    case QSDKManager::kExpressStageBiometricPassed:
    case QSDKManager::kExpressStageGrantPassed:
    case QSDKManager::kExpressStageIntentCreated:
      later(0, [](QuorExpressCheckoutView& panel) {
        panel.passwordTextField_->resignFirstResponder();
        panel.moveCardToLeft();
      });
      return;
    case QSDKManager::kExpressStageBiometricFailed:
      // For example, a failed prompt with code -3 leads to the full checkout and keeps the token,
      // while one with code -1 leaves the switch and gets the clean-up below.
      if (error && error->code() == kBiometricFallbackCode) {
        moveCardToLeft();
        later(0, [](QuorExpressCheckoutView& panel) {
          // Set before the launch is scheduled, so it is already in force when the checkout
          // starts.
          QSDKManager::sharedInstance()->setSuppressTouchIDLogin(true);
          panel.later(kFallbackLaunchDelay, [](QuorExpressCheckoutView& p) { p.launchSdk(); });
        });
        return;
      }
      break;
    default:
      break;
  }
  resetPasswordField();
  setTimerAction(kTimerSeconds, [](QuorExpressCheckoutView& p) { p.moveCardToLeft(); });
  if (QSDKManager::sharedInstance()->currentMerchantAPIStatus() == kMerchantStatusKeepsToken) {
    failedAttemptToLaunchSDK_ = true;
  } else {
    failedAttemptToLaunchSDK_ = false;
    // Without the token, the next arrival fails the hasRefreshToken test, and a remembered
    // customer is left with the password.
    QTokenManager::sharedInstance()->deleteRefreshToken();
  }
}

void QuorExpressCheckoutView::launchSdk() {
  // Campaign and flow are set before the checkout starts, so they are in place for it. Without a
  // button they are still updated, but nothing opens.
  QuorAdTrackingManager::addCampaign();
  QuorAdTrackingManager::updateFlow(AdFlow_EXPRESS_CHECKOUT);
  if (expressCheckoutButton_) expressCheckoutButton_->startCheckout();
}

// ---------------------------------------------------------------- paths D and E

void QuorExpressCheckoutView::forgotclick() {
  QuorAdTrackingManager::addCampaign();
  moveCardToLeft();
  // Keeps a second tap from queuing another launch during the delay. launchForgotViewController
  // turns touches on again, so the two must stay paired.
  setUserInteractionEnabled(false);
  later(kForgotDelay, [](QuorExpressCheckoutView& panel) { panel.launchForgotViewController(); });
  sendZNTLinkClick("forgot_password");
}

void QuorExpressCheckoutView::launchForgotViewController() {
  setUserInteractionEnabled(true);
  QSDKManager::sharedInstance()->loadForgotViewController();
}

void QuorExpressCheckoutView::signInLabelClick() {
  moveCardToLeft();
  auto signIn = QSignInManager::sharedInstance();
  // The stored sign-ins, Touch ID choices and locale are cleared at the tap, before the delayed
  // launch, so the checkout starts without them.
  signIn->resetKeyChainList();
  signIn->resetTouchIDChoicesInKeychain();
  resetCheckoutButtonImage();
  QLocaleManager::sharedInstance()->resetSDKLocale();
  later(kSignInLinkDelay, [](QuorExpressCheckoutView& panel) { panel.launchSdk(); });
  sendZNTLinkClick("sign_in");
}

// ---------------------------------------------------------------- event log

void QuorExpressCheckoutView::sendZNTButtonClick() {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_BUTTON_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, "click"},
                          {ZNT_EVENT_STEP_KEY, "merchant_screen"},
                          {ZNT_EVENT_TYPE_KEY, "screen"}});
}

// The step names the link, such as "forgot_password", and "merchant_screen" is sent as the type;
// for button clicks it is the step instead.
void QuorExpressCheckoutView::sendZNTLinkClick(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_LINK_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, "click"},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, "merchant_screen"}});
}

}  // namespace quor
