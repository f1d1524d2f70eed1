/*
 * Collects an e-mail address, checks it while it is typed and asks QSignInManager to send the
 * reset e-mail. The field delegate methods apply edits to both the input and its wrapping form
 * field; validation reads the form field, so that copy has to be made before the button state is
 * decided. Button or return key leads to sendEmailAction, and emailAnswered then either reports a
 * failure or pushes the confirmation screen with the address. Keyboard notifications, observed
 * from viewDidLoad until destruction, adjust the scroll insets.
 */
#include "flows/reset/QForgotPasswordViewController.h"

#include "flows/reset/QForgotPasswordSuccessViewController.h"
#include "flows/reset/QResetScreenParts.h"
#include "platform/base/MainThread.h"
#include "platform/base/Utf16.h"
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
#include "services/QSignInManager.h"
#include "text/QLocalizedString.h"
#include "text/QValidator.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// Also acts as a state check: the change handler compares the shown error with this localized
// text, so setting and testing must use the same constant.
constexpr const char* kEnterEmail = "Enter email address";
constexpr const char* kInvalidEmail = "Invalid email address";
constexpr const char* kNotFoundMessage =
    "We could not find that email address in our system. Please try entering another email address, or you can "
    "create a new Quor Riduvori account.";

bool blankOnly(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

QForgotPasswordViewController::QForgotPasswordViewController() : QViewController("QForgotPasswordViewController") {
  setTitle(QLocalizedString::localizedStringForKey("Reset Password"));
}

// The observers' callbacks hold a plain `this`; without the removal a later keyboard notification
// would call into a destroyed object. Both names registered in viewDidLoad have to be listed here.
QForgotPasswordViewController::~QForgotPasswordViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardWillHideNotification);
}

// ---------------------------------------------------------------- life cycle

void QForgotPasswordViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("usernameTextField", usernameTextField_);
  b.outlet("sendEmailButton", sendEmailButton_);
  b.outlet("forgotPasswordHeader", forgotPasswordHeader_);
  b.outlet("informationDescription", informationDescription_);
  b.outlet("forgotPasswordErrorView", forgotPasswordErrorView_);
  b.outlet("forgotPasswordErrorText", forgotPasswordErrorText_);
  b.outlet("forgotPasswordErrorImage", forgotPasswordErrorImage_);
  b.outlet("forgotPasswordErrorMessageViewHeigtConstraint", forgotPasswordErrorMessageViewHeigtConstraint_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.action("sendEmailAction", [this] { sendEmailAction(); });
  b.action("backAction", [this] { backAction(); });
}

void QForgotPasswordViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  if (usernameTextField_) {
    auto input = usernameTextField_->textField();
    input->setAutocorrectionType(platform::AutocorrectionType::No);
    input->setKeyboardType(platform::KeyboardType::EmailAddress);
    input->setReturnKeyType(platform::ReturnKeyType::Go);
    usernameTextField_->showHideFooterBorder(1);
    usernameTextField_->setIsLastFormField(true);
    usernameTextField_->setTextFieldAccessibilityHint(localized("Double tap to type in your username"));
    usernameTextField_->setTextFieldPlaceholder(localized("Email Address"));
    usernameTextField_->setDelegate(std::dynamic_pointer_cast<QGlobalFormTextFieldProtocol>(selfPointer()));
  }
  QResetScreenParts::styleLabel(forgotPasswordHeader_, localized("Reset Password"), 17, QResetScreenParts::darkGrey(),
                                1);
  QResetScreenParts::styleLabel(informationDescription_,
                                localized("Enter the email address associated with your Quor Riduvori account and "
                                          "we'll send you an email to reset your password"),
                                12, QResetScreenParts::lightGrey(), 0);
  QResetScreenParts::styleLabel(forgotPasswordErrorText_, "", 10, QResetScreenParts::darkGrey(), 0);
  setInlineMessageShown(false);
  if (sendEmailButton_) {
    sendEmailButton_->setTitleContent(std::string("Send Email"));
    sendEmailButton_->setLocale(QLocaleManager::sharedInstance()->sdkLocale());
  }
  setLastViewAboveFooter(sendEmailButton_);
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  enableDisableRightNavBarItem();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::kKeyboardDidShowNotification,
                     [this](const platform::Notification& n) { keyboardDidShow(n); });
  center.addObserver(this, platform::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardWillHide(n); });
  sendZNTScreenLoad(kStep);
}

void QForgotPasswordViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  enableDisableRightNavBarItem();
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    resetOffsetOfTheScrollViewToZero(scroll);
  }
  if (forgotPasswordErrorText_) forgotPasswordErrorText_->setText(localized(kNotFoundMessage));
  setCurrentAbondonScreenForZNT(std::string(kStep));
}

void QForgotPasswordViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  stackFormViews();
}

std::optional<std::string> QForgotPasswordViewController::accessibilityScreenName() {
  return localized("Reset Password") + ", " +
         localized(
             "Enter the email address associated with your Quor Riduvori account and we'll send you an email "
             "to reset your password");
}

void QForgotPasswordViewController::scrollViewDidScroll(platform::ScrollView& scroll) {
  // Horizontal scrolling is held at 0.
  const platform::Point offset = scroll.contentOffset();
  if (offset.x != 0) scroll.setContentOffset({0, offset.y}, false);
}

// Stacks header and description first, then field, error view and button one gap below the value
// the first call returned. Must run again when the error view's height changes, which
// setInlineMessageShown sees to.
void QForgotPasswordViewController::stackFormViews() {
  const double top = QResetScreenParts::stack({forgotPasswordHeader_, informationDescription_},
                                              QResetScreenParts::kFormTop, QResetScreenParts::kFormGap);
  QResetScreenParts::stack({usernameTextField_, forgotPasswordErrorView_, sendEmailButton_},
                           top + QResetScreenParts::kFormGap, QResetScreenParts::kFormGap);
  adjustFooterView();
  if (auto scroll = scrollView(); scroll && spacingBeforeFooter_ && sendEmailButton_ && footerView()) {
    const platform::Rect button = sendEmailButton_->frame();
    // A scroll height of 560, a button ending at 300 and a footer of 90 leave 170. With the height
    // cut to 400 the result is 10 and the minimum of 30 is used.
    const double spacing = scroll->frame().height() - (button.y() + button.height()) - footerView()->frame().height();
    spacingBeforeFooter_->setConstant(std::max(spacing, 30.0));
  }
}

// ---------------------------------------------------------------- validation and the button

bool QForgotPasswordViewController::isTextFieldValid(const QGlobalFormTextField& field) const {
  // Reads the form field's own text, not the input's, so a handler must call setTextFieldText
  // before asking.
  const std::string& text = field.textFieldText();
  return !blankOnly(text) && QValidator::isValidEmail(text);
}

bool QForgotPasswordViewController::isFormValid() const {
  return usernameTextField_ && isTextFieldValid(*usernameTextField_);
}

// Uses the same two tests as isTextFieldValid but writes the outcome as a message, which a valid
// address clears. Keep the two methods in step, or the button and the message would disagree.
void QForgotPasswordViewController::validateTextField(QGlobalFormTextField& field) {
  const std::string& text = field.textFieldText();
  if (blankOnly(text)) {
    field.setErrorText(localized(kEnterEmail));
  } else if (!QValidator::isValidEmail(text)) {
    field.setErrorText(localized(kInvalidEmail));
  } else {
    field.setErrorText("");
  }
}

// Counts UTF-16 units, so an emoji outside the basic plane counts as 2. A text exactly at
// kMaximumLength already counts as full.
bool QForgotPasswordViewController::hasTextFieldReachedMaxLength(const platform::TextField& textField) const {
  return platform::Utf16::length(textField.storedText()) >= kMaximumLength;
}

// The button follows the field's validity, so call this after a change to the field's text. The
// hint is emptied with it, as a disabled button should not promise a double tap.
void QForgotPasswordViewController::enableDisableRightNavBarItem() {
  updateNavBar();
  if (!sendEmailButton_) return;
  const bool valid = isFormValid();
  sendEmailButton_->setEnabled(valid);
  sendEmailButton_->setAccessibilityHint(valid ? localized("Double tap to send password reset email.") : "");
}

void QForgotPasswordViewController::setInlineMessageShown(bool shown) {
  if (forgotPasswordErrorView_) forgotPasswordErrorView_->setHidden(!shown);
  QResetScreenParts::setHeight(forgotPasswordErrorView_, forgotPasswordErrorMessageViewHeigtConstraint_,
                               shown ? kInlineMessageHeight : 0);
  stackFormViews();
}

// ---------------------------------------------------------------- field delegate

bool QForgotPasswordViewController::globalTextFieldShouldBeginEditing(QGlobalFormTextField&, platform::TextField&) {
  return allowEditing_;
}

void QForgotPasswordViewController::globalTextFieldDidBeginEditing(QGlobalFormTextField&,
                                                                   platform::TextField& textField) {
  // The delegate passes a reference but setupKeyboard is given a shared pointer, so the owner is
  // recovered from the object; the text field must therefore be held by a shared_ptr.
  setupKeyboard(std::dynamic_pointer_cast<platform::TextField>(textField.shared_from_this()));
}

void QForgotPasswordViewController::globalTextFieldDidEndEditing(QGlobalFormTextField& field,
                                                                 platform::TextField& textField) {
  // The order matters: validation and the button read the form field, so the typed text has to be
  // copied first.
  field.setTextFieldText(textField.storedText());
  validateTextField(field);
  enableDisableRightNavBarItem();
}

bool QForgotPasswordViewController::globalTextFieldWithTextFieldShouldChangeCharactersInRange(
    QGlobalFormTextField& field, platform::TextField& textField, platform::TextRange range,
    const std::string& replacement) {
  // The screen applies every change itself and refuses the system's own.
  if (replacement == " ") return false;
  // An empty replacement is a deletion and must pass, or a full field could not be shortened.
  if (!replacement.empty() && hasTextFieldReachedMaxLength(textField)) return false;
  const std::string text =
      platform::Utf16::replaceRange(textField.storedText(), range.location, range.length, replacement);
  textField.setText(text);
  // Set after the text, since the cursor belongs to the new content and replacing the text may
  // move it.
  textField.setSelectedRange(QValidator::cursorRangeForTextField(textField, range));
  field.setTextFieldText(text);
  // The message asking for an address goes away at the first change. Another message is checked
  // again on each change, so the one for an invalid address disappears once the address is
  // complete. With no message showing, none appears while typing; that waits until editing ends.
  if (field.errorText() == localized(kEnterEmail)) field.setErrorText("");
  if (!field.errorText().empty()) validateTextField(field);
  if (text.empty()) setInlineMessageShown(false);
  enableDisableRightNavBarItem();
  return false;
}

void QForgotPasswordViewController::globalTextFieldShouldClear(QGlobalFormTextField& field,
                                                               platform::TextField& textField) {
  textField.setText("");
  field.setTextFieldText("");
  allowEditing_ = true;
  enableDisableRightNavBarItem();
  setInlineMessageShown(false);
}

bool QForgotPasswordViewController::globalTextFieldShouldReturn(QGlobalFormTextField&, platform::TextField&) {
  // Return sends under the same condition as the button; with an invalid address it sends nothing,
  // but the method still returns true.
  if (isFormValid()) sendEmailAction();
  return true;
}

// ---------------------------------------------------------------- actions

void QForgotPasswordViewController::sendEmailAction() {
  QUOR_ASSERT_MAIN_THREAD();
  if (!usernameTextField_) return;
  // Takes the input's live text and does not validate it again; that is left to the disabled
  // button and the return-key check.
  const std::string address = usernameTextField_->textField()->storedText();
  QLoadingViewController::sharedInstance()->showSpinner();
  // Held by the callback so that the screen lasts until the answer. The address is captured as
  // well, so an edit made in the meantime does not change what the next screen shows.
  auto self = std::static_pointer_cast<QForgotPasswordViewController>(selfPointer());
  QSignInManager::sharedInstance()->sendForgotPasswordEmail(
      address, [self, address](const std::optional<platform::Error>& error) { self->emailAnswered(error, address); });
}

void QForgotPasswordViewController::emailAnswered(const std::optional<platform::Error>& error,
                                                  const std::string& sentTo) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  // No error gives false here and also passes the next test, so success and these three account
  // states take the same path; a code added to the list would join them.
  const bool accountState = error && (error->code() == kQErrorRecoveryAccountNotFound ||
                                       error->code() == kQErrorRecoveryAccountLocked ||
                                       error->code() == kQErrorRecoveryAccountDisabled);
  if (error && !accountState) {
    // Offline, a server error, a time-out, a refused connection: a failure, not an unknown address.
    handleError(error);
    return;
  }
  // Sent, not on record, locked or disabled: all read the same, so no address is shown to have an
  // account.
  setInlineMessageShown(false);
  auto sent = std::make_shared<QForgotPasswordSuccessViewController>();
  // Has to precede the push: the new screen builds its sentence from the address when its view
  // loads.
  sent->setUsername(sentTo);
  if (auto nav = navigationController()) nav->pushViewController(sent, true);
  // Reached only when the answer was not treated as a failure, so failed attempts send no click
  // event.
  sendZNTButtonClick(kStep);
}

void QForgotPasswordViewController::backAction() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QForgotPasswordViewController::keyboardDidShow(const platform::Notification& notification) {
  auto scroll = scrollView();
  if (!scroll) return;
  // Null when the notification carries no such frame; the keyboard then counts as height 0. With a
  // height of 260 and a correction of 20 the bottom inset is 280, so the last views can be
  // scrolled above the keyboard.
  const auto* frame = notification.value<platform::Rect>(platform::kKeyboardFrameBeginUserInfoKey);
  const double bottom =
      (frame ? frame->height() : 0) + QSessionController::sharedInstance()->keyBoardCorrectionForiPad();
  scroll->setContentInset({0, 0, bottom, 0});
  scroll->setScrollIndicatorInsets({0, 0, bottom, 0});
}

void QForgotPasswordViewController::keyboardWillHide(const platform::Notification&) {
  auto scroll = scrollView();
  if (!scroll) return;
  // Goes back to default insets instead of restoring earlier values, so insets set elsewhere on
  // this scroll view would be lost.
  scroll->setContentInset({});
  scroll->setScrollIndicatorInsets({});
}

}  // namespace quor
