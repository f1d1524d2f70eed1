// The session controller's express sign-in services: the express panel signs a remembered
// customer in (password, or Touch ID with the stored refresh token), then these build the
// checkout's stack, route after sign-in and present the checkout.
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QBaseSignInViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "flows/signin/QWelcomeViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MainThread.h"
#include "platform/kits/Biometrics.h"
#include "records/QAddress.h"
#include "records/QChallengeInfo.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QMerchantConfig.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QSignInManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "session/QSDKManager.h"
#include "session/express/QExpressHandOffs.h"
#include "text/QFieldRules.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNavigationController.h"

namespace quor {

namespace {

// Seconds between the Touch ID answer and the refresh-token grant.
constexpr double kRefreshGrantDelay = 0.3;
constexpr const char* kLoginCampaignEvent = "LOGIN";

// Both sign-in entry points refuse a second start with this error. The refresh-token path also
// gives it when the session controller has gone, or another checkout has opened, by the time the
// prompt is answered.
platform::Error inProgressError() { return platform::Error(kQErrorDomain, kQErrorExpressCheckoutInProgress); }

// The welcome page when the merchant configuration allows it now.
std::shared_ptr<QWelcomeViewController> welcomePageIfAllowed() {
  // Null is a normal answer here: placeFirstScreen then makes the real screen the root instead of
  // hanging it behind a welcome page.
  if (!QMerchantConfig::sharedInstance()->readyToShowWelcomePage()) return nullptr;
  return std::make_shared<QWelcomeViewController>();
}

// `screen` becomes the welcome page's next screen, or the root.
void placeFirstScreen(std::shared_ptr<QViewController>& root, const std::shared_ptr<QViewController>& screen) {
  // `root` is taken by reference because the else branch replaces the caller's pointer. A null
  // root fails the cast and so ends up there too.
  if (auto welcome = std::dynamic_pointer_cast<QWelcomeViewController>(root)) {
    welcome->setNextController(screen);
  } else {
    root = screen;
  }
}

bool shippingAddressMissing() {
  // Without a recorded payment the answer is false, so the address step is left out and the
  // customer goes straight to the card.
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  return payment && payment->isShippingAddressRequired() &&
         QAddressManager::sharedInstance()->shippingAddresses().empty();
}

std::shared_ptr<QSignupFlowAddressViewController> shippingAddressScreen(std::shared_ptr<QAddress> typed) {
  // `typed` may be null. The password path passes null, while the refresh-token path passes an
  // address entered earlier if there is one.
  auto address = std::make_shared<QSignupFlowAddressViewController>(
      false, std::move(typed), QSDKManager::sharedInstance()->acceptedShippingLocales(),
      QLocaleManager::sharedInstance()->sdkLocale());
  // The same flow value as in cardScreen, so the address and card steps count as parts of one flow
  // when they are chained.
  address->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
  address->setAfterFreshIdentityLookup(false);
  return address;
}

std::shared_ptr<QPaymentInstrumentViewController> cardScreen() {
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  card->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
  return card;
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool QSDKManager::rememberedUserNameIsEmail() const {
  // The validator returns its complaint as text, so an empty result means the name is a valid
  // e-mail address. A missing or empty name is turned away before the validator sees it.
  auto name = getRememberedUserName();
  return name && !name->empty() && QFieldRules::validationUserEmail()(*name).empty();
}

void QSDKManager::presentExpressRoot(const std::shared_ptr<QViewController>& root) {
  // The intent answer arrives later, and navVC_ may have been cleared by then; without a
  // navigation controller there is nothing to fill or present.
  if (!root || !navVC_) return;
  auto welcome = std::dynamic_pointer_cast<QWelcomeViewController>(root);
  // A welcome page without a next screen is still waiting for the intent answer. Showing it now
  // would give the customer a page that leads nowhere, so the intent callback calls this method
  // again once it has set the next screen.
  if (welcome && !welcome->nextController()) return;
  navVC_->setViewControllers({root}, false);
  presentViewControllerandObservers();
}

// ---------------------------------------------------------------- forgot password

void QSDKManager::loadForgotViewController() {
  QUOR_ASSERT_MAIN_THREAD();
  // An open checkout owns navVC_, and replacing it would pull the screens from under the customer.
  // There is no completion here, so the call just ends.
  if (navVC_) return;
  QLocaleManager::sharedInstance()->updateLanguageAndCountry();
  auto signIn = std::make_shared<QSignInViewController>();
  auto merchant = quorLibrarydelegate().lock();
  // With no merchant delegate, or one that leaves the choice unset, enrolment is not suppressed.
  signIn->setSuppressEnrollment(merchant ? merchant->suppressEnrollment().value_or(false) : false);
  setNavVC(QViewController::baseNavigationController());
  modifyNavBarForSandbox();
  // The remembered name is passed on only if it is a valid e-mail address; otherwise the screen is
  // built with no name.
  auto email =
      QExpressHandOffs::forgotPasswordEmail(rememberedUserNameIsEmail() ? getRememberedUserName() : std::nullopt);
  // The list runs from bottom to top: the e-mail screen is the one shown, and going back from it
  // leads to sign-in.
  navVC_->setViewControllers({signIn, email}, false);
  presentViewControllerandObservers();
}

// ---------------------------------------------------------------- password sign-in

void QSDKManager::signInForQuorExpressCheckout(const std::string& userName, const std::string& password,
                                               ExpressCompletion completion) {
  // navVC_ is tested and then set without a lock, so the one-checkout rule holds only while these
  // calls stay on the main thread.
  QUOR_ASSERT_MAIN_THREAD();
  if (navVC_) {
    // A checkout is open: nothing is sent, but the panel hears back.
    if (completion) completion(inProgressError());
    return;
  }
  QLocaleManager::sharedInstance()->updateLanguageAndCountry();
  // Set before the request goes out, not after it: a second tap during the network call then finds
  // navVC_ and gets the in-progress error. The price is that a failed grant must clear it again,
  // or every later sign-in would be refused.
  setNavVC(QViewController::baseNavigationController());
  modifyNavBarForSandbox();
  // The pending request must not keep the session controller alive, so the callback holds it
  // weakly and locks it when the answer comes.
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      userName, password,
      [weakSelf, userName, completion](const std::optional<platform::Error>& error,
                                       const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                       const std::optional<nlohmann::json>& tncEntryInfo) {
        auto self = weakSelf.lock();
        if (!self) {
          // The session controller was replaced meanwhile: the panel still gets its one answer.
          if (completion) completion(error ? *error : platform::Error(kQErrorDomain, kQErrorSignInUnexpected));
          return;
        }
        self->expressPasswordGrantAnswered(userName, error, challenge, acceptNewTerms, tncEntryInfo, completion);
      });
}

void QSDKManager::expressPasswordGrantAnswered(const std::string& userName, const std::optional<platform::Error>& error,
                                               const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                               const std::optional<nlohmann::json>& tncEntryInfo,
                                               ExpressCompletion completion) {
  // Each way through this method calls completion once: here for an error, below for a challenge
  // or new terms, and inside the intent callback for a plain success. A new branch has to keep to
  // that.
  if (error) {
    // Cleared before completion runs, so a panel that starts a new attempt from inside its
    // completion is not told that a checkout is in progress.
    setNavVC(nullptr);
    if (completion) completion(error);
    return;
  }
  auto record = QDataModel::sharedInstance();
  // Created only when missing, so details the customer has already entered are kept.
  if (!record->enteredUserInfo()) record->setEnteredUserInfo(std::make_shared<QEnteredUserInfo>());
  std::shared_ptr<QViewController> root = welcomePageIfAllowed();

  // With Touch ID in use, "LOGIN" waits for an answer without a challenge; otherwise every
  // successful answer records it.
  auto signIn = QSignInManager::sharedInstance();
  const bool touchIDInUse = QSignInManager::doesDeviceSupportTouchID() && signIn->getTouchIDFeatureAllowedFlag();
  if (!touchIDInUse || !challenge) QuorAdTrackingManager::addCampaignEvent(kLoginCampaignEvent);

  // The order of the tests is the priority: if an answer carries both a challenge and new terms,
  // the challenge screen is shown.
  if (challenge) {
    placeFirstScreen(root, QExpressHandOffs::stepupOptions(challenge, userName));
    if (completion) completion(std::nullopt);
  } else if (acceptNewTerms) {
    placeFirstScreen(root, QExpressHandOffs::updatedTerms(tncEntryInfo));
    if (completion) completion(std::nullopt);
  } else {
    setIntentCallForEXOwithcontroller(root, completion);
  }
  // For a challenge or new terms the root is complete and is shown now. After the intent call it
  // may still be null or a welcome page with no next screen; presentExpressRoot ignores both, and
  // the intent callback presents the result later.
  presentExpressRoot(root);
}

void QSDKManager::setIntentCallForEXOwithcontroller(std::shared_ptr<QViewController> root,
                                                    ExpressCompletion completion) {
  // If the session controller is gone when the intent is answered, the panel still gets its
  // completion but no screen is presented.
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  QBaseSignInViewController::createIntentOnSuccessSignInReportingError(
      [weakSelf, root, completion](const std::optional<platform::Error>& error, bool hasCards) mutable {
        if (error) {
          // Shown and closed by the intent step; the panel hears of it as a failure.
          if (completion) completion(error);
          return;
        }
        auto review = std::make_shared<QReviewAndContinueViewController>();
        review->setBannerMessage(std::nullopt);
        std::shared_ptr<QViewController> first = review;
        // With cards on file the review screen comes first. Without cards the customer adds one,
        // and if a required shipping address is missing too, the chain is address, then card, then
        // review.
        if (!hasCards) {
          auto card = cardScreen();
          if (shippingAddressMissing()) {
            card->setNextController(review);
            auto address = shippingAddressScreen(nullptr);
            address->setNextController(card);
            first = address;
          } else {
            first = card;
          }
        }
        // `root` is the lambda's own copy, which is why the lambda is mutable. A welcome page is
        // shared with the caller, but when there is none the new root exists only here, so it has
        // to be presented from here.
        placeFirstScreen(root, first);
        if (completion) completion(std::nullopt);
        if (auto self = weakSelf.lock()) self->presentExpressRoot(root);
      },
      false);
}

// ---------------------------------------------------------------- refresh-token sign-in

void QSDKManager::signInForQuorExpressCheckoutWithRefreshTokenWithcompletion(ExpressStageCompletion completion) {
  // Unlike the password sign-in, completion is called once for each stage. A plain success reports
  // biometric passed, grant passed and intent created; a failure ends the series, and a challenge
  // or new terms end it after grant passed.
  QUOR_ASSERT_MAIN_THREAD();
  // navVC_ is not set until the prompt has been passed, so it cannot reveal a prompt that is still
  // up; biometricPromptShowing_ covers that gap.
  if (navVC_ || biometricPromptShowing_) {
    // A checkout is open or a prompt is already up: nothing starts, but the panel hears back.
    if (completion) completion(inProgressError(), kExpressStageBiometricFailed);
    return;
  }
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  // The system answers on its own queue; everything after it runs on the main queue.
  setUpBiometricAuthenticationWithSuccess(
      [weakSelf, completion](const platform::AuthenticationContext& context) {
        platform::DispatchQueue::main().async([weakSelf, completion, context] {
          auto self = weakSelf.lock();
          // Checked a second time because another checkout may have opened while the prompt was up
          // or the answer was waiting in the queue.
          if (!self || self->navVC_) {
            if (completion) completion(inProgressError(), kExpressStageBiometricFailed);
            return;
          }
          self->setNavVC(QViewController::baseNavigationController());
          self->modifyNavBarForSandbox();
          if (completion) completion(std::nullopt, kExpressStageBiometricPassed);
          platform::DispatchQueue::main().after(kRefreshGrantDelay, [weakSelf, completion, context] {
            QLoadingViewController::sharedInstance()->showSpinner();
            QSignInManager::sharedInstance()->createAccessTokenForGrantTypeRefreshTokenWithCompletion(
                [weakSelf, completion](const std::optional<platform::Error>& error,
                                       const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                       const std::optional<nlohmann::json>& tncEntryInfo) {
                  // Hidden before the session controller is checked, so the spinner goes away even
                  // when the controller no longer exists.
                  QLoadingViewController::sharedInstance()->hideSpinner();
                  auto self = weakSelf.lock();
                  if (!self) {
                    if (completion)
                      completion(platform::Error(kQErrorDomain, kQErrorSignInUnexpected), kExpressStageGrantFailed);
                    return;
                  }
                  self->expressRefreshGrantAnswered(error, challenge, acceptNewTerms, tncEntryInfo, completion);
                },
                context);
          });
        });
      },
      [completion](const platform::Error& error) {
        // Only the code is carried over to the main queue. It is wrapped in kQErrorDomain there,
        // so the panel sees a single error domain at every stage.
        const long code = error.code();
        platform::DispatchQueue::main().async([completion, code] {
          if (completion) completion(platform::Error(kQErrorDomain, code), kExpressStageBiometricFailed);
        });
      });
}

void QSDKManager::expressRefreshGrantAnswered(const std::optional<platform::Error>& error,
                                              const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                              const std::optional<nlohmann::json>& tncEntryInfo,
                                              ExpressStageCompletion completion) {
  if (error) {
    // The panel hears only a general sign-in error, while the original one goes to handleError.
    if (completion) completion(platform::Error(kQErrorDomain, kQErrorSignInUnexpected), kExpressStageGrantFailed);
    handleError(error);
    setNavVC(nullptr);
    return;
  }
  if (completion) completion(std::nullopt, kExpressStageGrantPassed);
  // Challenge and terms screens become the root directly here; the welcome page is used only after
  // the intent, unlike in the password path.
  std::shared_ptr<QViewController> root;
  // Only a challenge with an OTP scope leads to the step-up options; any other goes to the
  // security questions. No name was typed on this path, so the remembered one is used.
  if (challenge && challenge->hasOTPScope()) {
    root = QExpressHandOffs::stepupOptions(challenge, getRememberedUserName());
  } else if (challenge) {
    root = QExpressHandOffs::securityQuestions(challenge);
  } else if (acceptNewTerms) {
    root = QExpressHandOffs::updatedTerms(tncEntryInfo);
  }
  if (root) {
    presentExpressRoot(root);
    return;
  }
  std::weak_ptr<QSDKManager> weakSelf = shared_from_this();
  QBaseSignInViewController::createIntentOnSuccessSignIn(
      [weakSelf, completion](bool created, bool hasCards) {
        if (!created) {
          // The error is empty even though the intent failed, so a caller has to look at the stage
          // to tell failure from success.
          if (completion) completion(std::nullopt, kExpressStageIntentFailed);
          return;
        }
        if (completion) completion(std::nullopt, kExpressStageIntentCreated);
        auto self = weakSelf.lock();
        if (!self) return;
        std::shared_ptr<QViewController> root = welcomePageIfAllowed();
        std::shared_ptr<QViewController> first;
        if (hasCards) {
          auto review = std::make_shared<QReviewAndContinueViewController>();
          review->setBannerMessage(std::nullopt);
          first = review;
        } else {
          auto card = cardScreen();
          // The chain is built from its last screen forwards. With no card, a missing address and
          // restricted access, the customer meets the password check, then the address, then the
          // card.
          std::shared_ptr<QViewController> next = card;
          if (shippingAddressMissing()) {
            // Null is passed on when nothing was entered or when the stored object is not a
            // QAddress.
            auto typed = QDataModel::sharedInstance()->enteredUserInfo();
            auto address =
                shippingAddressScreen(typed ? std::dynamic_pointer_cast<QAddress>(typed->shippingAddress) : nullptr);
            address->setNextController(card);
            next = address;
          }
          // The refresh-token grant restricts access: a password check comes first.
          first = self->restrictedAccess() ? QExpressHandOffs::reauthorizeSignIn(next) : next;
        }
        placeFirstScreen(root, first);
        self->presentExpressRoot(root);
      },
      true);
}

}  // namespace quor
