/*
 * Collects a new password, sets it through the sign-in manager, signs the customer in with it and
 * opens whichever screen has to come next. Control runs through resetPassword, resetAnswered,
 * signIn and signedIn, then intentCreated, unless a challenge, an error, new terms or a pending
 * re-authentication ends the chain earlier. passwordChanged_ carries state between presses: once
 * the reset has succeeded, a later press goes straight to signIn. Each request shows the spinner
 * before it starts, and its answer hides the spinner first. Paths that move on put the next screen
 * on the navigation stack before they call popSelf.
 */
#include "flows/reset/QOTPCreatePasswordViewController.h"

#include <vector>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/reset/QResetHandOff.h"
#include "flows/reset/QResetScreenParts.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QErrorCodes.h"
#include "records/QIntent.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "text/QGlobalTextFieldFormatter.h"
#include "text/QLocalizedString.h"
#include "text/QValidator.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// The cast is unchecked but valid, since the argument already has this type. A shared_ptr must own
// the screen when this is called, so it cannot be used from the constructor.
std::shared_ptr<QOTPCreatePasswordViewController> selfOf(QOTPCreatePasswordViewController& screen) {
  return std::static_pointer_cast<QOTPCreatePasswordViewController>(screen.shared_from_this());
}

}  // namespace

// The name is optional. It feeds the password rule, the sign-in and the step-up screen; where a
// plain string is needed, a missing name becomes an empty one.
QOTPCreatePasswordViewController::QOTPCreatePasswordViewController(std::optional<std::string> userName)
    : QViewController("QOTPCreatePasswordViewController"), userName_(std::move(userName)) {
  setTitle(QLocalizedString::localizedStringForKey("New Password"));
  setShowLeftNavBarButton(false);
  // The handler captures a bare this, because no shared_ptr owns the object during construction.
  // The registration must therefore end with the screen, which the destructor sees to.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kKeyboardDidShowNotification,
      [this](const platform::Notification& notification) { keyboardWasShown(notification); });
}

// Uses the same pointer that was given to addObserver as the key. Without this, a keyboard
// notification could call into a destroyed screen.
QOTPCreatePasswordViewController::~QOTPCreatePasswordViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------- life cycle

void QOTPCreatePasswordViewController::bindLayout(platform::LayoutBinder& b) {
  // Code that dereferences one of these outlets tests it first, so keep that test when adding a
  // use.
  QViewController::bindLayout(b);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("subtitleLabel", subtitleLabel_);
  b.outlet("showPasswordLabel", showPasswordLabel_);
  b.outlet("showPasswordButton", showPasswordButton_);
  b.outlet("passwordField", passwordField_);
  b.outlet("createPasswordButton", createPasswordButton_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("toggleShowPasswordButton", [this] { toggleShowPasswordButton(); });
  b.action("resetPassword", [this] { resetPassword(); });
}

void QOTPCreatePasswordViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  // The base screen offers Back on any pushed screen; this one never does.
  setShowLeftNavBarButton(false);
  viewSetup();
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  sendZNTScreenLoad(kStep);
  // Stacking follows viewSetup because sizeToFit there changes the title's frame, and the
  // positions have to be worked out from the final frames.
  stackFormViews();
}

void QOTPCreatePasswordViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setLastViewAboveFooter(createPasswordButton_);
  setCurrentAbondonScreenForZNT(std::string(kStep));
  // The keyboard opens by itself only for an empty field. A customer who comes back with text
  // already typed is not put into editing again.
  if (passwordField_ && passwordField_->textFieldText().empty()) passwordField_->startEditing();
}

void QOTPCreatePasswordViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  // Set again after the base call, so the button ends up hidden whatever that call did to it.
  setShowLeftNavBarButton(false);
}

void QOTPCreatePasswordViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  view()->layoutIfNeeded();
}

std::optional<std::string> QOTPCreatePasswordViewController::accessibilityScreenName() {
  return localized("Create Your New Password");
}

// ---------------------------------------------------------------- set-up

void QOTPCreatePasswordViewController::viewSetup() {
  setupTitleLabel();
  setupSubtitleLabel();
  setupShowPasswordLabel();
  setupGlobalButton();
  setupEnterPasswordField();
}

void QOTPCreatePasswordViewController::setupTitleLabel() {
  QResetScreenParts::styleLabel(titleLabel_, localized("Create Your New Password"), 17, QResetScreenParts::darkGrey(),
                                0);
  if (titleLabel_) titleLabel_->sizeToFit();
}

void QOTPCreatePasswordViewController::setupSubtitleLabel() {
  QResetScreenParts::styleLabel(subtitleLabel_,
                                localized("Simply create a new password, then continue to review your purchase."), 14,
                                QResetScreenParts::darkGrey(), 0);
}

void QOTPCreatePasswordViewController::setupShowPasswordLabel() {
  QResetScreenParts::styleLabel(showPasswordLabel_, localized("Show Password"), 14, QResetScreenParts::darkGrey(), 0);
}

void QOTPCreatePasswordViewController::setupGlobalButton() {
  if (!createPasswordButton_) return;
  createPasswordButton_->setTitleContent(std::string("Create Password"));
  createPasswordButton_->setLocale(QLocaleManager::sharedInstance()->sdkLocale());
  // The button is enabled from the start and does not follow the field's validity. An invalid
  // password is stopped later, by the getVerifiedStatus test in resetPassword.
  createPasswordButton_->setEnabled(true);
  createPasswordButton_->setAccessibilityHint(localized("Double tap to Create Password."));
}

void QOTPCreatePasswordViewController::setupEnterPasswordField() {
  if (!passwordField_) return;
  // The rule is created from userName_, so the name has to be known before the view loads. The
  // field starts as a secret one, and toggleShowPasswordButton changes that later.
  passwordField_->setUpWithValidationRule(
      {.placeHolderString = "New Password",
       .validationRule = QValidator::validationQXOAccountPassword(userName_),
       .secretField = true,
       .editable = true,
       .keyboardType = platform::KeyboardType::EmailAddress,
       .returnKeyType = platform::ReturnKeyType::Go,
       .formatter = std::make_shared<QGlobalTextFieldFormatter>(std::nullopt, kMaximumLength, kMinimumLength,
                                                                std::nullopt, std::nullopt),
       .autoCaptalizationType = platform::AutocapitalizationType::None});
  passwordField_->setPageIndex(1);
  addObjectToVisibleTextFieldsSorted(passwordField_);
  passwordField_->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(selfPointer()));
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  // A locale with language code "fr" gives "quor.fr"; with no locale, or a locale without a
  // language code, the result is "quor.en".
  passwordField_->updateWithNewLocale(locale, "quor." + (locale ? locale->languageCode.value_or("en") : "en"));
  passwordField_->reset();
}

void QOTPCreatePasswordViewController::stackFormViews() {
  const double top = QResetScreenParts::stack({titleLabel_, subtitleLabel_, passwordField_},
                                              QResetScreenParts::kFormTop, QResetScreenParts::kFormGap);
  // The row and the button below it are placed together. If either part of the row is missing, all
  // of them keep the frames they had.
  if (showPasswordButton_ && showPasswordLabel_) {
    const platform::Rect b = showPasswordButton_->frame();
    const platform::Rect l = showPasswordLabel_->frame();
    showPasswordButton_->setFrame({b.x(), top + QResetScreenParts::kFormGap, b.width(), b.height()});
    // Centres the label on the button: with heights 20 and 30 it starts (30 - 20) / 2 = 5 lower. A
    // label taller than the button gives a negative offset and starts higher.
    showPasswordLabel_->setFrame(
        {l.x(), top + QResetScreenParts::kFormGap + (b.height() - l.height()) / 2, l.width(), l.height()});
    // Leaves one gap above the row and one below it. With top 200, a gap of 10 and a row 30 high,
    // the row runs from 210 to 240 and this button starts at 250.
    QResetScreenParts::stack({createPasswordButton_}, top + 2 * QResetScreenParts::kFormGap + b.height(),
                             QResetScreenParts::kFormGap);
  }
  adjustFooterView();
}

// ---------------------------------------------------------------- actions

void QOTPCreatePasswordViewController::toggleShowPasswordButton() {
  if (!showPasswordButton_) return;
  // Selected means the password is readable. The flip comes first, and the next line reads the new
  // state, so the field is secret exactly when the button is not selected.
  showPasswordButton_->setSelected(!showPasswordButton_->isSelected());
  if (passwordField_) passwordField_->setSecretField(!showPasswordButton_->isSelected());
}

// Goes through resetPassword like the button's own action, so both entries meet the same checks. A
// disabled button blocks the reset but not the click report.
void QOTPCreatePasswordViewController::goButtonPressed() {
  if (createPasswordButton_ && createPasswordButton_->isEnabled()) resetPassword();
  sendZNTButtonClick(kStep);
}

void QOTPCreatePasswordViewController::resetPassword() {
  QUOR_ASSERT_MAIN_THREAD();
  if (!passwordField_) return;
  // Taking the focus ends the field's editing, which shows its rule's message.
  if (createPasswordButton_) createPasswordButton_->buttonClicked();
  // An invalid password ends here, before the spinner or any request.
  if (!passwordField_->getVerifiedStatus()) return;
  // A copy taken now, so the reset and the sign-in that follows it use the same text even if the
  // field changes while the answer is awaited.
  const std::string password = passwordField_->getAnswer();
  // True when an earlier press changed the password but the sign-in after it failed. signIn shows
  // its own spinner, so this branch returns before the one below.
  if (passwordChanged_) {
    // The new password is already set: only the sign-in is left to do.
    signIn(password);
    return;
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  // Held strongly until the chain of answers ends.
  auto self = selfOf(*this);
  QSignInManager::sharedInstance()->resetPasswordWithNewPassword(
      password,
      [self, password](const std::optional<platform::Error>& error) { self->resetAnswered(error, password); });
  sendZNTButtonClick(kStep);
}

void QOTPCreatePasswordViewController::resetAnswered(const std::optional<platform::Error>& error,
                                                     const std::string& password) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  // Tested ahead of the general error branch, which would otherwise take this code too. It leads
  // to a new code screen instead of leaving the customer here.
  if (error && error->code() == kQErrorRecoveryTooManyAttempts) {
    auto newCode = QResetHandOff::newCodeScreen(userName_.value_or(""));
    if (auto nav = navigationController()) nav->pushViewController(newCode, true);
    popSelf();
    return;
  }
  if (error) {
    // The screen stays open and passwordChanged_ is still false, so the next press sends the reset
    // again.
    handleError(error);
    return;
  }
  // Set before signIn, so that a failed sign-in leads to another sign-in and not to a second
  // reset.
  passwordChanged_ = true;
  signIn(password);
}

void QOTPCreatePasswordViewController::signIn(const std::string& password) {
  QLoadingViewController::sharedInstance()->showSpinner();
  auto self = selfOf(*this);
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      userName_.value_or(""), password,
      [self](const auto& error, const auto& challenge, bool acceptNewTerms, const auto& tncEntryInfo) {
        self->signedIn(error, challenge, acceptNewTerms, tncEntryInfo);
      });
}

// The outcomes are tested in a fixed order: challenge, error, new terms, pending
// re-authentication, then a new checkout. A challenge wins even if an error comes with it.
void QOTPCreatePasswordViewController::signedIn(const std::optional<platform::Error>& error,
                                                const std::shared_ptr<QChallengeInfo>& challenge, bool acceptNewTerms,
                                                const std::optional<nlohmann::json>& tncEntryInfo) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  // Fetched up front, while this screen is still in the stack; after popSelf it may no longer have
  // a navigation controller.
  auto nav = navigationController();
  if (challenge) {
    auto options = std::make_shared<QStepupOptionsViewController>();
    options->setChallengeInfo(challenge);
    options->setEmailUserName(userName_);
    // Replaces the whole stack, so the earlier screens of the reset are dropped. This screen stays
    // on top just until popSelf removes it and uncovers the options.
    if (nav) nav->setViewControllers({options, shared_from_this()}, false);
    popSelf();
    return;
  }
  if (error) {
    QSessionController::sharedInstance()->handleError(error);
    return;
  }
  // Reached only with neither challenge nor error, and placed before the branches below because
  // all of them continue as signed in.
  QTokenManager::sharedInstance()->startV2TokenSession(-1);
  if (acceptNewTerms) {
    // New terms come before anything else, as after every other sign-in.
    QuorAdTrackingManager::addCampaignEvent(AdEvent_LOGIN);
    auto terms = std::make_shared<QUpdatedTCViewController>(tncEntryInfo);
    if (nav) nav->pushViewController(terms, true);
    popSelf();
    return;
  }

  // A re-authentication under way when the reset began is completed instead of a new checkout.
  std::shared_ptr<QReviewAndContinueViewController> review;
  // The walk stops at the first screen with a pending re-authentication. The cast to the review
  // screen comes before that test, so review is the last one met up to and including the stopping
  // point. For a stack of review, a screen with pending work, and this one, it stops at the second
  // with review set.
  std::optional<QResetHandOff::PendingReauthorization> reauthorization;
  if (nav) {
    for (const auto& screen : nav->viewControllers()) {
      if (auto found = std::dynamic_pointer_cast<QReviewAndContinueViewController>(screen)) review = found;
      reauthorization = QResetHandOff::pendingReauthorization(*screen);
      if (reauthorization) break;
    }
  }
  if (reauthorization) {
    // Lifted before the pending action and the next screen run, so that both start with full
    // access.
    QSessionController::sharedInstance()->setRestrictedAccess(false);
    std::vector<std::shared_ptr<platform::ViewController>> stack;
    if (review) stack.push_back(review);
    // The rebuilt stack is review and this screen, or this screen alone when no review was found;
    // whatever stood between them goes. After the push and popSelf, review lies directly under
    // nextController.
    stack.push_back(shared_from_this());
    if (nav) nav->setViewControllers(stack, false);
    if (reauthorization->pendingAction) reauthorization->pendingAction();
    if (nav && reauthorization->nextController) nav->pushViewController(reauthorization->nextController, true);
    popSelf();
    return;
  }

  // The login event is recorded here and on the new terms path, but not when a re-authentication
  // is completed.
  QuorAdTrackingManager::addCampaignEvent(AdEvent_LOGIN);
  QLoadingViewController::sharedInstance()->showSpinner();
  auto self = selfOf(*this);
  QIntentManager::sharedInstance()->setIntentWithCompletion(
      [self](const std::shared_ptr<QIntent>& intent, const std::optional<platform::Error>& failure) {
        self->intentCreated(intent, failure);
      });
}

void QOTPCreatePasswordViewController::intentCreated(const std::shared_ptr<QIntent>& intent,
                                                     const std::optional<platform::Error>& error) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  auto sdk = QSessionController::sharedInstance();
  if (error || !intent) {
    // A null intent without an error counts as a failure too and gets a code of its own, so both
    // calls below receive a real error. Unlike a failed sign-in, this closes the SDK and leaves no
    // retry on this screen.
    const platform::Error failure = error ? *error : platform::Error(kQErrorDomain, kQErrorIntentSetUnexpected);
    sdk->handleError(failure);
    sdk->closeSDKWithError(failure);
    return;
  }
  QIntentManager::sharedInstance()->setIntentIdForSession(intent->intentId());

  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // With no payment info no address is asked for. Otherwise it takes both a required shipping
  // address and an empty list of known ones.
  const bool addressNeeded =
      payment && payment->isShippingAddressRequired() && QAddressManager::sharedInstance()->shippingAddresses().empty();
  const bool hasCards = !QPaymentInstrumentManager::sharedInstance()->paymentInstruments().empty();

  // The chain is built from its end backwards, with first as its current head. With no card and an
  // address needed it runs address, card, review; with a card and no address needed, review is
  // opened directly.
  auto review = std::make_shared<QReviewAndContinueViewController>();
  review->setBannerMessage(std::string(passwordResetBannerMessage));
  std::shared_ptr<QViewController> first = review;
  if (!hasCards) {
    auto card = std::make_shared<QPaymentInstrumentViewController>();
    card->setNextController(review);
    card->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
    card->setPreviousController(selfPointer());
    first = card;
  }
  if (addressNeeded) {
    auto entered = QDataModel::sharedInstance()->enteredUserInfo();
    // The cast gives null when no address was entered or it is of another type, and so does
    // missing user info; the address screen is then created without one.
    auto address = std::make_shared<QSignupFlowAddressViewController>(
        false, entered ? std::dynamic_pointer_cast<QAddress>(entered->shippingAddress) : nullptr,
        sdk->acceptedShippingLocales(), QLocaleManager::sharedInstance()->sdkLocale());
    address->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
    address->setAfterFreshIdentityLookup(false);
    // Here first is still the card or review screen. The link has to be made before first is
    // reassigned, or the address screen would lead to itself.
    address->setNextController(first);
    address->setPreviousController(selfPointer());
    first = address;
  }
  // Only the head of the chain is pushed; the screens behind it hang on the setNextController
  // links.
  if (auto nav = navigationController()) nav->pushViewController(first, true);
  popSelf();
}

}  // namespace quor
