/*
 * Takes the one-time code, has it checked and opens the screen the answer calls for. verifyOTPCode
 * validates the field and sends the request; its callback runs afterCheck to clean up and then
 * routeResetCheck to choose the next step. The normal and the resent subtitle are prepared at
 * load, and viewWillAppear picks one by resentEmailFlow_, which the resend screen sets before it
 * pops. A wrong code overwrites the normal subtitle with the error text, so that state outlasts a
 * trip to another screen and ends with a resend.
 */
#include "flows/verify/QOTPEnterCodeViewController.h"

#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QOTPEmailResendViewController.h"
#include "flows/verify/QOTPGetNewCodeViewController.h"
#include "flows/verify/QStepupOTPEmailResendViewController.h"
#include "flows/verify/QStepupOptionsViewController.h"
#include "records/QSessionController.h"
#include "services/QOTPManager.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "records/QChallengeInfo.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "text/QGlobalTextFieldFormatter.h"
#include "text/SDKImage.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// Serves both as the field's placeholder and as the message its rule returns for an empty code.
constexpr const char* kEnterCodeKey = "Enter Code";
constexpr const char* kEmailFallbackKey = "the email address associated with your Quor Riduvori account";

}  // namespace

QOTPEnterCodeViewController::QOTPEnterCodeViewController(std::optional<std::string> userName,
                                                         const std::string& flowName)
    : QViewController("QOTPEnterCodeViewController"), userName_(std::move(userName)) {
  // The handler holds a bare this, so the destructor has to remove it before the screen's memory
  // goes away.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kKeyboardDidShowNotification, [this](const platform::Notification& n) { keyboardWasShown(n); });
  setFlowName_GA(flowName);
  setScreenName_GA(flowName + " Verify OTP Code Screen");
  // The qualified name selects this class's wordings; a derived class has to set its own after
  // this constructor has run.
  QOTPEnterCodeViewController::initializeWordings();
}

QOTPEnterCodeViewController::~QOTPEnterCodeViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
}

void QOTPEnterCodeViewController::initializeWordings() {
  setWordings("Enter Password Reset Code", "Password Reset Code Resent",
              "Sorry, the code you entered doesn't match what we sent. Please try again.");
}

// Takes English keys; they are localized when shown. The error key goes through withEmail as well,
// so it may contain the <EMAIL> marker.
void QOTPEnterCodeViewController::setWordings(std::string title, std::string resent, std::string error) {
  titleWording_ = std::move(title);
  codeResentWording_ = std::move(resent);
  errorMessageWording_ = std::move(error);
}

void QOTPEnterCodeViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("titleLabel", titleLabel_);
  b.outlet("subTitleLabel", subTitleLabel_);
  b.outlet("errorStateIcon", errorStateIcon_);
  b.outlet("enterCodeField", enterCodeField_);
  b.outlet("sendCodeButton", sendCodeButton_);
  b.outlet("notReceivingEmailButton", notReceivingEmailButton_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("verifyOTPCode", [this] { verifyOTPCode(); });
  b.action("resendEmailButtonPressed", [this] { resendEmailButtonPressed(); });
}

// ---------------------------------------------------------------- set-up

void QOTPEnterCodeViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  setLastViewAboveFooter(notReceivingEmailButton_);
  sendZNTScreenLoad(kStep);
  viewSetup();
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
}

void QOTPEnterCodeViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  if (auto root = view()) root->layoutIfNeeded();
}

void QOTPEnterCodeViewController::viewSetup() {
  setupTitleLabel();
  setupSubTitleLabel();
  setupGlobalButton();
  setupEnterCodeField();
  setupNotReceivingEmailButton();
}

void QOTPEnterCodeViewController::setupTitleLabel() {
  if (!titleLabel_) return;
  titleLabel_->setFont(QFontManager::SDKFont(17));
  titleLabel_->setTextColor(QCodeFlow::darkText());
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(localized(titleWording_));
  titleLabel_->sizeToFit();
}

// Both messages are built before the label is checked, because they are state that viewWillAppear
// uses later and not just this label's content.
void QOTPEnterCodeViewController::setupSubTitleLabel() {
  setupSubtitleMessage();
  setupSubtitleMessageResetEmail();
  if (!subTitleLabel_) return;
  subTitleLabel_->setNumberOfLines(0);
  showSubtitle(subtitleMessage_);
}

// Builds the normal subtitle. Without a user name the marker is filled with a general phrase about
// the account's address, and nothing is made bold; with one, the name is inserted and shown in
// bold. Calling it again discards an error text stored by updateError.
void QOTPEnterCodeViewController::setupSubtitleMessage() {
  const std::string name = userName_.value_or("");
  const std::string text =
      QCodeFlow::withEmail(localized("A code was sent to <EMAIL>. If you haven't received it yet, give it a few more "
                                     "minutes. Please follow the email instructions."),
                           name.empty() ? localized(kEmailFallbackKey) : name);
  subtitleMessage_ = QCodeFlow::styled(text, 10, QCodeFlow::darkText(),
                                       name.empty() ? std::nullopt : std::optional<std::string>(name));
}

void QOTPEnterCodeViewController::setupSubtitleMessageResetEmail() {
  const std::string name = userName_.value_or("");
  const std::string text = QCodeFlow::withEmail(
      localized("Another code was sent to <EMAIL>. If you haven't received it yet, give it a few more minutes. "
                "Please follow the email instructions."),
      name);
  subtitleMessageResentEmail_ = QCodeFlow::styled(text, 10, QCodeFlow::darkText(), name);
}

// Sets the text and adjusts the height at once, since the normal, resent and error texts differ in
// length. The width stays as it is and serves as the measure for wrapping.
void QOTPEnterCodeViewController::showSubtitle(const platform::AttributedString& text) {
  if (!subTitleLabel_) return;
  subTitleLabel_->setAttributedText(text);
  // The label keeps its origin and takes the height its text needs at its width.
  const platform::Rect frame = subTitleLabel_->frame();
  const auto size = sizeOfMultiLineLabel(subTitleLabel_, frame.width());
  subTitleLabel_->setFrame({frame.x(), frame.y(), frame.width(), size.height});
}

void QOTPEnterCodeViewController::setupGlobalButton() {
  if (!sendCodeButton_) return;
  QCodeFlow::setButtonTitle(sendCodeButton_, "Submit");
  // Enabled first, because the hint below is left empty for a disabled button.
  sendCodeButton_->setEnabled(true);
  sendCodeButton_->setAccessibilityHint(sendCodeButton_->isEnabled() ? localized("Double tap to Submit.")
                                                                     : std::string());
}

void QOTPEnterCodeViewController::setupEnterCodeField() {
  if (!enterCodeField_) return;
  auto formatter = std::make_shared<QGlobalTextFieldFormatter>(
      std::nullopt, kCodeMaxLength, 0, QGlobalTextFieldFormatter::CharacterSet{U' '}, std::nullopt);
  // The rule rejects only an empty field, where it returns the message to show; an empty result
  // means the input passes. Whether a code is right is decided by the service, not here.
  enterCodeField_->setUpWithValidationRule(
      {.placeHolderString = kEnterCodeKey,
       .validationRule = [](const std::string& text) { return text.empty() ? std::string(kEnterCodeKey) : ""; },
       .secretField = true,
       .editable = true,
       .keyboardType = platform::KeyboardType::NumberPad,
       .returnKeyType = platform::ReturnKeyType::Go,
       .formatter = formatter,
       .autoCaptalizationType = platform::AutocapitalizationType::None});
  enterCodeField_->setPageIndex(1);
  addObjectToVisibleTextFieldsSorted(enterCodeField_);
  enterCodeField_->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(selfPointer()));
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  // The second argument is "quor." plus the language code: a locale with "fr" gives "quor.fr",
  // while a missing locale or language code gives "quor.en".
  enterCodeField_->updateWithNewLocale(locale,
                                       "quor." + (locale ? locale->languageCode.value_or("en") : std::string("en")));
  enterCodeField_->reset();
}

void QOTPEnterCodeViewController::setupNotReceivingEmailButton() {
  if (!notReceivingEmailButton_) return;
  notReceivingEmailButton_->setTitle(localized("Don’t see the email yet?"), platform::kControlStateNormal);
  notReceivingEmailButton_->setTitleColor(platform::Color::rgb255(0, 62, 169), platform::kControlStateNormal);
  if (auto label = notReceivingEmailButton_->titleLabel()) label->setFont(QFontManager::SDKFont(12));
  notReceivingEmailButton_->sizeToFit();
}

// Runs at the first showing and at each return from a screen above, so it puts title and subtitle
// in the right state every time instead of relying on what viewSetup left.
void QOTPEnterCodeViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // A code typed earlier is not kept when the customer comes back to this screen.
  if (enterCodeField_) enterCodeField_->reset();
  if (resentEmailFlow_) {
    // One-shot: the resent state shows on this appearance only. A new code ends an earlier wrong
    // code's message: later appearances show the normal subtitle again.
    setupSubtitleMessage();
    if (titleLabel_) titleLabel_->setText(localized(codeResentWording_));
    showSubtitle(subtitleMessageResentEmail_);
    if (errorStateIcon_) errorStateIcon_->setImage(SDKImage::sdkImageNamed("icon_confirmation.png"));
    resentEmailFlow_ = false;
  } else {
    if (titleLabel_) titleLabel_->setText(localized(titleWording_));
    showSubtitle(subtitleMessage_);
  }
  if (titleLabel_) titleLabel_->sizeToFit();
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

// ---------------------------------------------------------------- actions

std::string QOTPEnterCodeViewController::fieldAnswer() const {
  return enterCodeField_ ? enterCodeField_->getAnswer() : std::string();
}

// Must run on the main thread. It stops before the spinner and the request if the field is missing
// or not verified, and in the latter case the field displays its rule's message.
void QOTPEnterCodeViewController::verifyOTPCode() {
  QUOR_ASSERT_MAIN_THREAD();
  if (sendCodeButton_) sendCodeButton_->buttonClicked();
  if (!enterCodeField_) return;
  if (!enterCodeField_->getVerifiedStatus()) {
    enterCodeField_->setErrorOrTitleLabelToRealValue(enterCodeField_->runValidationRule());
    return;
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  enterCodeField_->stopEditing();
  // The callback owns the screen until the answer arrives, so the result is handled even if the
  // screen has left the stack by then.
  auto self = std::static_pointer_cast<QOTPEnterCodeViewController>(selfPointer());
  QSignInManager::sharedInstance()->verifyOTPCodeWithUsername(
      userName_.value_or(""), fieldAnswer(),
      [self](const std::optional<platform::Error>& error, const std::shared_ptr<QChallengeInfo>& challenge) {
        // Clean-up comes before routing: the spinner is down and the field is empty when an error
        // is shown or another screen opens. The code itself was read when the request was made, so
        // wiping the field doesn't affect it.
        self->afterCheck(error);
        self->routeResetCheck(error, challenge);
      });
}

void QOTPEnterCodeViewController::afterCheck(const std::optional<platform::Error>&) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  // A used code is wiped after a pass too: the screen may stay in the stack below the next one.
  if (enterCodeField_) enterCodeField_->reset();
}

// Editing starts after updateError, which resets the field, so the customer can type the next
// attempt straight away.
void QOTPEnterCodeViewController::showWrongCode() {
  updateError();
  if (enterCodeField_) enterCodeField_->startEditing();
}

// Pushes the next screen before removing this one, so the stack keeps a screen on top and going
// back does not return to this code screen.
void QOTPEnterCodeViewController::replaceSelfWith(const std::shared_ptr<QViewController>& next, bool animated) {
  setNextController(next);
  if (auto nav = navigationController()) nav->pushViewController(next, animated);
  popSelf();
}

// Acts on the service's answer. A wrong code keeps the customer here for another try, too many
// attempts replace this screen with the one for getting a new code, and any other error goes to
// the general handler. Without an error the password screen follows, either directly or after the
// step-up options when a challenge came along.
void QOTPEnterCodeViewController::routeResetCheck(const std::optional<platform::Error>& error,
                                                  const std::shared_ptr<QChallengeInfo>& challenge) {
  if (error) {
    if (error->code() == kQErrorRecoveryWrongCode) {
      showWrongCode();
    } else if (error->code() == kQErrorRecoveryTooManyAttempts) {
      replaceSelfWith(std::make_shared<QOTPGetNewCodeViewController>(userName_, flowName_GA()), false);
    } else {
      handleError(error);
    }
    return;
  }
  // Reached only when the code passed: the stored access token is dropped before the flow goes on.
  QTokenManager::sharedInstance()->setAccessToken(std::nullopt);
  auto nav = navigationController();
  if (!nav) return;
  // Created up front because both paths need it: with a challenge it is handed to the options
  // screen as its next controller, and without one it is pushed here.
  auto newPassword = std::make_shared<QOTPCreatePasswordViewController>(userName_);
  if (challenge) {
    auto options = std::make_shared<QStepupOptionsViewController>();
    options->setChallengeInfo(challenge);
    options->setOtpFlow(true);
    // The code path from the options keeps the reset's purpose, for this customer.
    options->setEmailUserName(userName_);
    options->setNextController(newPassword);
    nav->pushViewController(options, true);
    return;
  }
  // This screen is not removed, so it stays in the stack below the password screen.
  setNextController(newPassword);
  nav->pushViewController(newPassword, false);
}

// Replaces the stored normal subtitle, not just the label's text; otherwise viewWillAppear would
// bring the old message back after the customer visits another screen.
void QOTPEnterCodeViewController::updateError() {
  if (enterCodeField_) enterCodeField_->reset();
  // Kept as the subtitle of every later appearance, until a resend.
  subtitleMessage_ = QCodeFlow::styled(QCodeFlow::withEmail(localized(errorMessageWording_), userName_.value_or("")),
                                       10, QCodeFlow::errorText());
  showSubtitle(subtitleMessage_);
  if (errorStateIcon_) errorStateIcon_->setImage(SDKImage::sdkImageNamed("icon_error.png"));
}

// Chooses the resend screen by flow name: "Forgot your Password" gets the reset version, and a
// name such as "Login Challenge" gets the step-up one. Both are handled through the reset type,
// which the step-up class converts to.
void QOTPEnterCodeViewController::resendEmailButtonPressed() {
  std::shared_ptr<QOTPEmailResendViewController> resend;
  if (QCodeFlow::isResetFlow(flowName_GA())) {
    resend = std::make_shared<QOTPEmailResendViewController>(userName_, flowName_GA());
  } else {
    resend = std::make_shared<QStepupOTPEmailResendViewController>(userName_, flowName_GA());
  }
  setNextController(resend);
  // The resend screen uses this link to mark this screen as resent; without it the customer would
  // return to the normal title and subtitle.
  resend->setPreviousController(selfPointer());
  if (auto nav = navigationController()) nav->pushViewController(resend, true);
  sendZNTButtonClick(kStep);
}

void QOTPEnterCodeViewController::leftBarButtonAction() {
  // Back from the reset's code screen abandons the reset: a session that nobody signed in to goes
  // back to the status it had before the code was asked for.
  auto otp = QOTPManager::sharedInstance();
  auto sdk = QSessionController::sharedInstance();
  if (auto before = otp->statusBeforeReset(); before && QCodeFlow::isResetFlow(flowName_GA())) {
    // The earlier status is put back only while the reset is still in progress, so a status set by
    // something else in the meantime is not overwritten. The saved value is cleared in either
    // case, so it can't be applied a second time.
    if (sdk->currentSDKStatus() == QSessionController::kStatusResetInProgress) sdk->setCurrentSDKStatus(*before);
    otp->setStatusBeforeReset(std::nullopt);
  }
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
  sendZNTButtonClick(kStep);
}

}  // namespace quor
