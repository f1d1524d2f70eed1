/*
 * Signs a customer in and decides which screen comes next. setUpAuthenticationMethod picks the way
 * in: a blank form, a form for the remembered customer, or a biometric prompt that uses the stored
 * refresh token. Password and biometric sign-in send different requests, but both answers meet in
 * grantAnswered, which clears the password, updates the remembered name and tokens, and then
 * routes to a challenge, new terms or the payment screens. Callbacks hold the screen weakly, and a
 * grant's answer is used only while the screen is in a window. The name saved in userEmail_ when
 * the button is pressed outlives the cleared fields and goes to the challenge screen.
 */
#include "flows/signin/QSignInViewController.h"

#include <algorithm>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "records/QChallengeInfo.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "services/QARMSessionManager.h"
#include "services/QAddressManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "services/analytics/ZNTLogger.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr const char* kLandingEvent = "QUC - Welcome Back Landing Pg";

// The screen must already be owned by a shared_ptr, so this cannot be called from the constructor.
std::weak_ptr<QSignInViewController> weakSignIn(QSignInViewController& screen) {
  return std::static_pointer_cast<QSignInViewController>(screen.shared_from_this());
}

// The screen a grant's answer is for, while it is still on screen: a screen whose checkout has
// closed (or that has otherwise left the window) shows nothing over whatever is there now.
std::shared_ptr<QSignInViewController> stillShown(const std::weak_ptr<QSignInViewController>& weak) {
  auto screen = weak.lock();
  // isViewLoaded() is asked before view(), so a screen without a view is ruled out before its
  // window is looked up.
  return screen && screen->isViewLoaded() && screen->view()->window() ? screen : nullptr;
}

}  // namespace

QSignInViewController::QSignInViewController() : QBaseSignInViewController("QBaseSignInViewController") {}

// ---------------------------------------------------------------- life cycle

void QSignInViewController::viewDidLoad() {
  QBaseSignInViewController::viewDidLoad();
  sendZNTScreenLoad(ZNT_STEP_SIGNIN_VALUE);
  setCurrentAbondonScreenForZNT(std::string(ZNT_STEP_SIGNIN_VALUE));
  QSessionController::logFBEvent(kLandingEvent);
  // The default can only turn the switch on; when it is not set, the switch keeps the state the
  // base class gave it.
  if (storageSwitch_ && signInManager_->isUserRememberedByDefault()) storageSwitch_->setOn(true, true);
}

void QSignInViewController::viewWillAppear(bool animated) {
  QBaseSignInViewController::viewWillAppear(animated);
  setupFooterPosition();
  // While the customer types, the connection the password grant will use is opened and kept warm.
  QARMSessionManager::sharedInstance()->keepConnectionToBackendWarm();
}

void QSignInViewController::viewDidLayoutSubviews() {
  QBaseSignInViewController::viewDidLayoutSubviews();
  // Runs after the base layout, because the footer's place depends on where the sign-up area ended
  // up.
  keepFooterAtBottom(signUpContainerView_, spacingBeforeFooter_);
}

void QSignInViewController::setupLocalizationOnView() {
  QBaseSignInViewController::setupLocalizationOnView();
  // The existing-account state is used once. On the first pass the notice is opened, the address
  // is filled in and the flag is cleared below; a later pass finds it false, closes the notice and
  // leaves whatever the customer has typed alone.
  if (returningSignInErrorViewHeight_) {
    returningSignInErrorViewHeight_->setConstant(isExistingAccount_ ? kExistingAccountNoticeHeight : 0);
  }
  if (userPresentErrorView_) userPresentErrorView_->setHidden(!isExistingAccount_);
  if (isExistingAccount_) {
    auto entered = QDataModel::sharedInstance()->enteredUserInfo();
    // The address typed during sign-up is carried over, or an empty string if none was recorded,
    // and the focus then goes to the password as the one thing left to enter.
    if (usernameField_) usernameField_->setTextFieldText(entered ? entered->emailAddress.value_or("") : "");
    if (storageSwitch_) storageSwitch_->setOn(true, false);
    isExistingAccount_ = false;
    if (passwordField_) passwordField_->textField()->becomeFirstResponder();
  }
  // The explanation line belongs to the re-authorization prompt, which shares this form, so here
  // it takes neither space nor visibility.
  if (subtitleViewHeightConstraint_) subtitleViewHeightConstraint_->setConstant(0);
  if (subtitleLabel_) subtitleLabel_->setHidden(true);
}

// ---------------------------------------------------------------- the way in

void QSignInViewController::setUpAuthenticationMethod() {
  // Without a remembered address there is no customer to prompt for, so the biometric conditions
  // are not even looked at.
  if (!signInManager_->hasUserRememberedEmailAddress()) {
    setUpPasswordBasedAuthenticationForNewUser();
    return;
  }
  // The prompt follows the customer's choice as well as a stored token: a token kept against
  // that choice is never offered.
  const bool biometric = QSignInManager::doesDeviceSupportTouchID() && signInManager_->getTouchIDFeatureAllowedFlag() &&
                         QTokenManager::sharedInstance()->hasRefreshToken() &&
                         !QSessionController::sharedInstance()->suppressTouchIDLogin();
  if (!biometric) {
    setUpPasswordBasedAuthenticationForRememberedUser();
    return;
  }
  auto weak = weakSignIn(*this);
  // If the screen is released during the delay, the weak pointer comes back empty and no prompt
  // appears.
  platform::DispatchQueue::main().after(kBiometricPromptDelay, [weak] {
    if (auto self = weak.lock()) self->setUpBiometricAuthentication();
  });
}

void QSignInViewController::setUpBiometricAuthentication() {
  auto weak = weakSignIn(*this);
  // The remembered name is on screen behind the prompt.
  platform::DispatchQueue::main().async([weak] {
    if (auto self = weak.lock()) self->loadDataIntoView();
  });
  // Both replies return to the main queue before touching the screen.
  QSessionController::sharedInstance()->setUpBiometricAuthenticationWithSuccess(
      [weak](const platform::AuthenticationContext& context) {
        // The reply comes on the system's queue; the grant runs on the main queue, a turn later.
        platform::AuthenticationContext passed = context;
        // The context is captured by value, because the reference passed to the callback need not
        // outlive it.
        platform::DispatchQueue::main().async([weak, passed] {
          platform::DispatchQueue::main().async([weak, passed] {
            if (auto self = weak.lock()) self->signInWithRefreshToken(passed);
          });
        });
      },
      [weak](const platform::Error&) {
        // The error itself is ignored: whatever ended the prompt, the customer can go on with the
        // password.
        platform::DispatchQueue::main().async([weak] {
          if (auto self = weak.lock()) self->setUpPasswordBasedAuthenticationForRememberedUser();
        });
      });
}

// ---------------------------------------------------------------- password sign-in

void QSignInViewController::signInButtonClicked() {
  // Saved now because the fields are cleared before the challenge screen is built.
  userEmail_ = usernameField_ ? usernameField_->textField()->storedText() : std::string();
  const bool rememberMe = storageSwitch_ && storageSwitch_->isOn();
  // A refresh token is worth asking about only if the customer wants to be remembered and the
  // device supports biometrics. With the switch off, or missing, the plain password grant is sent
  // at once and no question is asked.
  if (!rememberMe || !QSignInManager::doesDeviceSupportTouchID()) {
    signInWithOAuthAPI();
    return;
  }
  // Once the question has been answered, the stored answer is used and the alert is not shown
  // again.
  if (signInManager_->getTouchIDFeatureDecisionMadeFlag()) {
    signInActionAfterTouchIDFeatureChoice();
    return;
  }
  auto weak = weakSignIn(*this);
  // The alert's callback carries no answer; the next step reads the choice from the sign-in
  // manager, so it has to be stored there before the callback runs.
  QSessionController::sharedInstance()->showTouchIDAlert(shared_from_this(), [weak] {
    if (auto self = weak.lock()) self->signInActionAfterTouchIDFeatureChoice();
  });
}

void QSignInViewController::signInActionAfterTouchIDFeatureChoice() {
  if (signInManager_->getTouchIDFeatureAllowedFlag()) {
    signInAndGetRefreshToken();
  } else {
    signInWithOAuthAPI();
  }
}

// This grant and the next send the same request with the same credentials. The value only travels
// along to grantAnswered, where it decides how the answer is handled.
void QSignInViewController::signInWithOAuthAPI() { sendGrant(Grant::Password); }

void QSignInViewController::signInAndGetRefreshToken() { sendGrant(Grant::PasswordKeepingRefreshToken); }

void QSignInViewController::signInWithRefreshToken(const platform::AuthenticationContext& context) {
  QLoadingViewController::sharedInstance()->showSpinner();
  view()->endEditing(true);
  auto weak = weakSignIn(*this);
  signInManager_->createAccessTokenForGrantTypeRefreshTokenWithCompletion(
      [weak](const auto& error, const auto& challenge, bool acceptNewTerms, const auto& tnc) {
        // If the screen has gone, the answer is dropped, but the spinner still has to be hidden or
        // it would stay over whatever is shown now.
        if (auto self = stillShown(weak)) {
          self->grantAnswered(Grant::RefreshToken, error, challenge, acceptNewTerms, tnc);
        } else {
          QLoadingViewController::sharedInstance()->hideSpinner();
        }
      },
      context);
}

void QSignInViewController::sendGrant(Grant grant) {
  QLoadingViewController::sharedInstance()->showSpinner();
  view()->endEditing(true);
  const std::string user = usernameField_ ? usernameField_->textField()->storedText() : std::string();
  const std::string password = passwordField_ ? passwordField_->textField()->storedText() : std::string();
  auto weak = weakSignIn(*this);
  // The grant is copied into the callback, so the answer is matched to the request that caused it
  // even if the button is pressed again.
  signInManager_->createAccessTokenForGrantTypeCredentialsWithUser(
      user, password, [weak, grant](const auto& error, const auto& challenge, bool acceptNewTerms, const auto& tnc) {
        if (auto self = stillShown(weak)) {
          self->grantAnswered(grant, error, challenge, acceptNewTerms, tnc);
        } else {
          QLoadingViewController::sharedInstance()->hideSpinner();
        }
      });
}

void QSignInViewController::grantAnswered(Grant grant, const std::optional<platform::Error>& error,
                                          const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                          const std::optional<nlohmann::json>& tncEntryInfo) {
  // Routing may take this screen off the stack, so a reference is held until the method ends.
  auto keep = shared_from_this();
  QLoadingViewController::sharedInstance()->hideSpinner();
  // The password is gone once the service has answered, whatever it said.
  clearPasswordField();
  // A failed grant leaves the remembered name, the tokens and the sign-up screen untouched,
  // because the tidying below is not reached.
  if (error) {
    if (grant == Grant::RefreshToken) {
      handleSignInErrorViewUpdatesForTouchIDFlow();
    } else {
      handleSignInErrorViewUpdatesForNonTouchIDFlow();
    }
    handleError(error);
    return;
  }
  // The name a challenge's code request uses when the button was never pressed (biometric
  // sign-in): the remembered one, read before the tick box may forget it.
  const std::optional<std::string> rememberedName = signInManager_->showEmailAddressForReturnedUser();
  // Must run before any routing: it reads the user name field, which the load methods clear. So
  // far only the password has been emptied.
  toggleStorage();
  signInManager_->discardRefreshTokenUnlessKeptForBiometricSignIn();
  // The sign-up screen held for going back and forth is no longer needed once the customer is
  // known.
  signUpViewController_.reset();
  // A challenge takes precedence over new terms. After a biometric sign-in userEmail_ is unset, so
  // the remembered name fills it; after a typed sign-in the typed name stays.
  if (challenge) {
    if (!userEmail_ || userEmail_->empty()) userEmail_ = rememberedName;
    loadChallengeVCForObject(challenge);
  } else {
    // Counted for password grants only, and not while a challenge is pending, because the sign-in
    // is not finished then.
    if (grant != Grant::RefreshToken) QuorAdTrackingManager::addCampaignEvent(AdEvent_LOGIN);
    if (acceptNewTerms) {
      loadUpdatedTCVCForObject(tncEntryInfo);
      // Only the plain password grant starts this session here; the grant that keeps a refresh
      // token and the biometric one do not.
      if (grant == Grant::Password) QTokenManager::sharedInstance()->startV2TokenSession(-1);
    } else {
      performCreateIntentCallForObject();
    }
  }
  // Reached after each successful answer, biometric ones and challenges included, but not after an
  // error, which has already returned.
  sendZNTButtonClick(ZNT_STEP_SIGNIN_VALUE);
}

void QSignInViewController::handleSignInErrorViewUpdatesForNonTouchIDFlow() {
  clearPasswordField();
  if (signInButtonForNewUser_) {
    // The password field is empty at this point, so the button is disabled; the user name stays
    // for another try.
    signInButtonForNewUser_->setEnabled(false);
    signInButtonForNewUser_->setAccessibilityHint("");
  }
}

void QSignInViewController::handleSignInErrorViewUpdatesForTouchIDFlow() {
  auto weak = weakSignIn(*this);
  // The switch to the password form waits for a later turn of the main queue, so handleError,
  // which the caller runs next, comes first.
  platform::DispatchQueue::main().async([weak] {
    if (auto self = weak.lock()) self->setUpPasswordBasedAuthenticationForRememberedUser();
  });
}

void QSignInViewController::toggleStorage() {
  if (storageSwitch_ && storageSwitch_->isOn()) {
    // Stored over the remembered name, not after removing it: the refresh token of a remembered
    // customer stays, and only a new name resets the shop's button (the card art and the
    // personalised picture belong to the customer remembered).
    signInManager_->rememberUserEmailAddress(usernameField_ ? usernameField_->textField()->storedText()
                                                            : std::string());
  } else {
    // With the switch off or missing, a successful sign-in also forgets a customer remembered
    // earlier.
    signInManager_->resetKeyChainList();
  }
  // The default changes only if the switch reports that the customer moved it. A switch turned on
  // by viewDidLoad or by the existing-account path is not recorded as a choice.
  if (storageSwitch_ && storageSwitch_->userCheckedManually()) {
    signInManager_->setRememberMeDefaultBehaviourForUser(storageSwitch_->isOn());
  }
}

// ---------------------------------------------------------------- where a success leads

void QSignInViewController::loadChallengeVCForObject(const std::shared_ptr<QChallengeInfo>& info) {
  // Clearing the fields does not affect the name handed over below, which comes from userEmail_.
  clearTextFields();
  auto stepUp = std::make_shared<QStepupOptionsViewController>();
  stepUp->setChallengeInfo(info);
  stepUp->setEmailUserName(userEmail_);
  if (auto nav = navigationController()) nav->pushViewController(stepUp, true);
}

void QSignInViewController::loadUpdatedTCVCForObject(const std::optional<nlohmann::json>& guids) {
  clearTextFields();
  auto terms = std::make_shared<QUpdatedTCViewController>(guids);
  if (auto nav = navigationController()) nav->pushViewController(terms, true);
}

void QSignInViewController::performCreateIntentCallForObject() {
  auto weak = weakSignIn(*this);
  // On failure this callback does nothing, so the screen and its fields stay as they are. On
  // success the fields are cleared before the next screen covers them.
  createIntentOnSuccessSignIn(
      [weak](bool success, bool hasCards) {
        if (!success) return;
        if (auto self = weak.lock()) {
          self->clearTextFields();
          self->routeAfterIntent(hasCards);
        }
      },
      true);
}

void QSignInViewController::routeAfterIntent(bool hasCards) {
  auto nav = navigationController();
  if (!nav) return;
  // Created before the branch because every route ends in it: it is either pushed directly or set
  // as the screen after the card form.
  auto review = std::make_shared<QReviewAndContinueViewController>();
  review->setBannerMessage(std::nullopt);
  if (hasCards) {
    nav->pushViewController(review, true);
    return;
  }
  // The chain is built from its end, since each screen needs its successor: address, then card,
  // then review.
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  card->setNextController(review);
  card->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // Missing payment information counts as no address needed. With shipping required and two saved
  // addresses the customer sees card and review; with none saved, address, card and review.
  const bool addressMissing =
      payment && payment->isShippingAddressRequired() && QAddressManager::sharedInstance()->shippingAddresses().empty();
  if (!addressMissing) {
    nav->pushViewController(card, true);
    return;
  }
  auto address = std::make_shared<QSignupFlowAddressViewController>(
      false, nullptr, QSessionController::sharedInstance()->acceptedShippingLocales(),
      QLocaleManager::sharedInstance()->sdkLocale());
  address->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
  address->setAfterFreshIdentityLookup(false);
  // Only the first screen of the chain is pushed; the card form waits as its next screen and
  // already knows the review screen.
  address->setNextController(card);
  nav->pushViewController(address, true);
}

// ---------------------------------------------------------------- event log

void QSignInViewController::sendZNTButtonClick(const std::string& step) {
  // A missing switch is reported as off, the same reading signInButtonClicked and toggleStorage
  // use.
  const bool on = storageSwitch_ && storageSwitch_->isOn();
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_BUTTON_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_CLICK_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE},
                          {ZNT_EVENT_USER_STATUS_KEY, on ? kRememberMeOnStatus : ZNT_STATUS_REMEMBER_ME_OFF_VALUE}});
}

}  // namespace quor
