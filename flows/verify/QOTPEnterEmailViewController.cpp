/*
 * Takes an email address, asks the sign-in service to send a reset code to it, and replaces this
 * screen with the code-entry one. The address travels through userName_: viewWillAppear copies it
 * into the field, sendEmailAction writes the typed one back, and handOverToCodeEntry passes it to
 * QOTPManager. Set-up has to finish before the field is locked for a restricted session, because
 * set-up makes the field editable. Vertical positions are computed by stackFormViews, so a change
 * to a height constant shows up once that method runs again.
 */
#include "flows/verify/QOTPEnterEmailViewController.h"

#include "flows/reset/QResetHandOff.h"
#include "flows/reset/QResetScreenParts.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QIntentManager.h"
#include "services/QOTPManager.h"
#include "services/QSignInManager.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QFieldRules.h"
#include "text/QGlobalTextFieldFormatter.h"
#include "text/QLocalizedString.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNotificationView.h"

namespace quor {

namespace {

constexpr const char* kEmailNotFoundMessage =
    "We could not find that email address in our system. Please try entering another email address, or you can "
    "create a new Quor Riduvori account.";
// Distances used by stackFormViews: the title starts at kFormTop, and kFormGap separates
// neighbouring views as well as the two groups.
constexpr double kFormTop = 20;
constexpr double kFormGap = 12;

}  // namespace

// The observer is registered under this object's address and its lambda captures a bare this, so
// the registration must not outlive the screen; the destructor ends it.
QOTPEnterEmailViewController::QOTPEnterEmailViewController(std::optional<std::string> userName)
    : QViewController("QOTPEnterEmailViewController"), userName_(std::move(userName)) {
  setTitle(QLocalizedString::localizedStringForKey("Forgot Password"));
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kKeyboardDidShowNotification,
      [this](const platform::Notification& notification) { keyboardWasShown(notification); });
}

// Drops whatever was registered under this object. Without it, the next keyboard notification
// would call into a destroyed screen.
QOTPEnterEmailViewController::~QOTPEnterEmailViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------- life cycle

void QOTPEnterEmailViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("enterEmailField", enterEmailField_);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("subtitleLabel", subtitleLabel_);
  b.outlet("sendCodeButton", sendCodeButton_);
  b.outlet("errorView", errorView_);
  b.outlet("errorLabel", errorLabel_);
  b.outlet("errorViewHeight", errorViewHeight_);
  b.outlet("errorIcon", errorIcon_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("sendEmailAction", [this] { sendEmailAction(); });
}

// The order matters: viewSetup configures the field as editable, so the restricted-session block
// has to follow it, and stackFormViews comes last to pick up a subtitle height that block may have
// set to 0.
void QOTPEnterEmailViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  sendZNTScreenLoad(kStep);
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  setLastViewAboveFooter(sendCodeButton_);
  viewSetup();

  // Re-authorisation: a Touch ID session with an intent may only reset its own account's password.
  auto sdk = QSessionController::sharedInstance();
  const auto intentId = QIntentManager::sharedInstance()->intentIdForSession();
  // An address must be present as well as the restricted session and its intent: locking an empty
  // field would leave the customer with nothing to send and no way to type it. If one condition
  // fails, the field stays editable and the subtitle keeps its height.
  if (sdk->restrictedAccess() && intentId && !intentId->empty() && userName_ && !userName_->empty()) {
    if (enterEmailField_) enterEmailField_->setUserInteractionEnabled(false);
    if (subtitleLabel_) {
      // The constraint is made here because bindLayout connects no height constraint for the
      // subtitle. Its constant of 0 removes the invitation to enter an address, which makes no
      // sense beside a locked field.
      subtitleHeight_ = platform::LayoutConstraint::constraintWithItem(
          subtitleLabel_, platform::LayoutConstraint::Attribute::Height, platform::LayoutConstraint::Relation::Equal,
          nullptr, platform::LayoutConstraint::Attribute::NotAnAttribute, 1.0, 0);
      subtitleLabel_->addConstraint(subtitleHeight_);
      QResetScreenParts::setHeight(subtitleLabel_, subtitleHeight_, 0);
    }
  }
  stackFormViews();
  view()->setNeedsLayout();
}

void QOTPEnterEmailViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  hideErrorView();
  // A missing user name compares as an empty string. With no name and "a@b" left in the field, the
  // texts differ and the field is reset; with equal texts it is left alone. This runs at every
  // appearance, so a name given through setUserName shows up next time, and text typed but not
  // sent is replaced.
  if (enterEmailField_ && enterEmailField_->textFieldText() != userName_.value_or("")) {
    if (userName_) {
      enterEmailField_->setTextFieldText(*userName_);
    } else {
      enterEmailField_->reset();
    }
  }
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

void QOTPEnterEmailViewController::viewDidAppear(bool animated) {
  // Not the base screen's step: no bar redraw and no delayed announcement of its own.
  platform::ViewController::viewDidAppear(animated);
  // The keyboard opens by itself when there is nothing to confirm; an address already filled in
  // stays in full view.
  if (enterEmailField_ && enterEmailField_->textFieldText().empty()) enterEmailField_->startEditing();
}

void QOTPEnterEmailViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  view()->layoutIfNeeded();
}

std::optional<std::string> QOTPEnterEmailViewController::accessibilityScreenName() {
  return localized("Forgot Your Password?");
}

// ---------------------------------------------------------------- set-up

void QOTPEnterEmailViewController::viewSetup() {
  setupTitleLabel();
  setupSubTitleLabel();
  setupGlobalButton();
  setupEnterEmailField();
  setupErrorLabel();
}

void QOTPEnterEmailViewController::setupTitleLabel() {
  QResetScreenParts::styleLabel(titleLabel_, localized("Forgot Your Password?"), 17, QResetScreenParts::darkGrey(), 1);
  if (titleLabel_) titleLabel_->sizeToFit();
}

void QOTPEnterEmailViewController::setupSubTitleLabel() {
  QResetScreenParts::styleLabel(subtitleLabel_,
                                localized("Enter the email address associated with your Quor Riduvori account and "
                                          "we’ll send you a code to reset your password."),
                                12, QResetScreenParts::lightGrey(), 0);
}

void QOTPEnterEmailViewController::setupErrorLabel() {
  QResetScreenParts::styleLabel(errorLabel_, localized(kEmailNotFoundMessage), 10, QResetScreenParts::alertRed(), 0);
}

void QOTPEnterEmailViewController::setupGlobalButton() {
  if (!sendCodeButton_) return;
  sendCodeButton_->setTitleContent(std::string("Send Code"));
  sendCodeButton_->setLocale(QLocaleManager::sharedInstance()->sdkLocale());
  sendCodeButton_->setEnabled(true);
  sendCodeButton_->setAccessibilityHint(sendCodeButton_->isEnabled() ? localized("Double tap to Send Code.") : "");
}

void QOTPEnterEmailViewController::setupEnterEmailField() {
  if (!enterEmailField_) return;
  // Entry is capped at kMaximumLength, 256. The validation rule given here decides what
  // getVerifiedStatus reports when sendEmailAction asks.
  enterEmailField_->setUpWithValidationRule(
      {.placeHolderString = "Email Address",
       .validationRule = QFieldRules::validationUserEmail(),
       .secretField = false,
       .editable = true,
       .keyboardType = platform::KeyboardType::EmailAddress,
       .returnKeyType = platform::ReturnKeyType::Go,
       // Blanks never reach the address; nothing is trimmed.
       .formatter = std::make_shared<QGlobalTextFieldFormatter>(
           std::nullopt, kMaximumLength, 0, QGlobalTextFieldFormatter::CharacterSet{U' '}, std::nullopt),
       .autoCaptalizationType = platform::AutocapitalizationType::None});
  enterEmailField_->setPageIndex(1);
  addObjectToVisibleTextFieldsSorted(enterEmailField_);
  enterEmailField_->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(selfPointer()));
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  // A missing locale, or one without a language code, falls back to English: "fr" gives "quor.fr",
  // no locale gives "quor.en".
  enterEmailField_->updateWithNewLocale(locale, "quor." + (locale ? locale->languageCode.value_or("en") : "en"));
  // Set-up ends with an empty field; the offered address is put in later, by viewWillAppear.
  enterEmailField_->reset();
}

// ---------------------------------------------------------------- the inline message

void QOTPEnterEmailViewController::hideErrorView() {
  // Hiding is not enough: the stacked frames follow the height constant, so a hidden view of
  // height 40 would still push the button down. The height goes to 0 first, then the form is
  // stacked again.
  if (errorView_) errorView_->setHidden(true);
  QResetScreenParts::setHeight(errorView_, errorViewHeight_, 0);
  if (errorIcon_) errorIcon_->setHidden(true);
  stackFormViews();
}

// Mirror of hideErrorView. The height must be set before stacking, or the button would be placed
// as if the message took no room.
void QOTPEnterEmailViewController::showErrorView() {
  if (errorView_) errorView_->setHidden(false);
  QResetScreenParts::setHeight(errorView_, errorViewHeight_, kErrorViewHeight);
  if (errorIcon_) errorIcon_->setHidden(false);
  stackFormViews();
}

void QOTPEnterEmailViewController::stackFormViews() {
  // The second group starts one gap below the value returned for the first: if the labels give 80,
  // the field starts at 92. The footer is adjusted last because it sits below the send button,
  // which may just have moved.
  const double top = QResetScreenParts::stack({titleLabel_, subtitleLabel_}, kFormTop, kFormGap);
  QResetScreenParts::stack({enterEmailField_, errorView_, sendCodeButton_}, top + kFormGap, kFormGap);
  adjustFooterView();
}

// ---------------------------------------------------------------- actions

void QOTPEnterEmailViewController::goButtonPressed() { sendEmailAction(); }

void QOTPEnterEmailViewController::sendEmailAction() {
  QUOR_ASSERT_MAIN_THREAD();
  if (!enterEmailField_) return;
  // Taking the focus ends the field's editing, which validates it.
  if (sendCodeButton_) sendCodeButton_->buttonClicked();
  // Read after buttonClicked, since the status is settled when editing ends. An address that fails
  // stops here, before the spinner is raised, so this early return leaves no overlay behind.
  if (!enterEmailField_->getVerifiedStatus()) return;

  QLoadingViewController::sharedInstance()->showSpinner();
  const std::string address = enterEmailField_->getAnswer();
  // Stored before the request because handOverToCodeEntry reads userName_. Opened with "a@x" and
  // sent with "b@x", the screen goes on with "b@x", also if the customer comes back to it after an
  // error.
  if (address != userName_.value_or("")) userName_ = address;
  // Held strongly: the answer must find the screen to hand over.
  auto self = std::static_pointer_cast<QOTPEnterEmailViewController>(selfPointer());
  QSignInManager::sharedInstance()->sendOTPForgotPasswordEmail(
      address,
      [self, address](const std::optional<platform::Error>& error) { self->codeRequestAnswered(error, address); });
  // Reported for requests that were really made; a press on an invalid address has returned
  // earlier.
  sendZNTButtonClick(kStep);
}

void QOTPEnterEmailViewController::codeRequestAnswered(const std::optional<platform::Error>& error,
                                                       const std::string& sentTo) {
  // Lowered before the outcome is looked at, so neither the next screen nor an error message ends
  // up under the overlay.
  QLoadingViewController::sharedInstance()->hideSpinner();
  if (!error || error->code() == kQErrorRecoveryAccountNotFound || error->code() == kQErrorRecoveryAccountLocked) {
    // Not on record, or locked, reads as sent: whoever typed the address learns nothing about which
    // addresses have accounts, and a locked account's lock shows only when someone tries to use it.
    handOverToCodeEntry(sentTo);
    return;
  }
  handleError(error);
}

void QOTPEnterEmailViewController::handOverToCodeEntry(const std::string& sentTo) {
  // The manager and the session state are prepared before the next screen exists, so it finds both
  // in place when it loads.
  QOTPManager::sharedInstance()->setupUserName(userName_);
  activateSDKAndInitiateSession();
  auto code = QResetHandOff::codeEntryScreen(sentTo);
  setNextController(code);
  auto nav = navigationController();
  // Pushing comes before popSelf: the code screen is on top when this one leaves the stack, and
  // Back from there does not return here. The notice is attached to the new screen's view because
  // this one is going away.
  if (nav) nav->pushViewController(code, true);
  popSelf();
  QNotificationView::showNotificationWithText(localized(kNeutralNotice), code->view());
}

void QOTPEnterEmailViewController::activateSDKAndInitiateSession() {
  // A code was asked for: the reset is under way, but nobody is signed in. A signed-in session
  // (the re-authentication prompt's) stays what it is, its inactivity monitor running.
  auto sdk = QSessionController::sharedInstance();
  const std::int32_t status = sdk->currentSDKStatus();
  // The second test protects the remembered status. A first request stores the current status and
  // switches to reset in progress; a repeat returns here, as storing again would overwrite the
  // real earlier status with the reset one.
  if (status == QSessionController::kStatusActive || status == QSessionController::kStatusResetInProgress) return;
  QOTPManager::sharedInstance()->setStatusBeforeReset(status);
  sdk->setCurrentSDKStatus(QSessionController::kStatusResetInProgress);
}

void QOTPEnterEmailViewController::leftBarButtonAction() {
  // Set before the pop, so the screen underneath already finds the flag when it appears.
  QSessionController::sharedInstance()->setSuppressTouchIDLogin(true);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace quor
