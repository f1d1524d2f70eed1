/*
 * Asks for a step-up code to be sent and moves on according to the answer. requestValidationCode
 * checks the name, shows the spinner and starts the request; requestAnswered then opens the code
 * screen or the lock-out screen, or reports the error. The user name and continuation must be set
 * beforehand: the name is used for the request, the label and the next screen, while the
 * continuation passes through unchanged.
 */
#include "flows/verify/QStepupRequestCodeViewController.h"

#include <algorithm>

#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QStepupOTPAccountLockoutViewController.h"
#include "flows/verify/QStepupVerifyCodeViewController.h"
#include "platform/base/MainThread.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "records/QErrorCodes.h"
#include "services/QOTPManager.h"
#include "services/QSignInManager.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QLoadingViewController.h"

namespace quor {

void QStepupRequestCodeViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("viewHeaderTitleLabel", viewHeaderTitleLabel_);
  b.outlet("viewSubtitleLabel", viewSubtitleLabel_);
  b.outlet("emailDisplayLabel", emailDisplayLabel_);
  b.outlet("emailDisplayLableHgtConstraint", emailDisplayLableHgtConstraint_);
  b.outlet("emailDisplayLabelTopSpaceConstraint", emailDisplayLabelTopSpaceConstraint_);
  b.outlet("continueBtn", continueBtn_);
  // The name ties the layout's button to the handler and must match the layout. The handler
  // captures the raw screen pointer, so the binding must not be triggered after the screen is
  // gone.
  b.action("requestValidationCode", [this] { requestValidationCode(); });
}

void QStepupRequestCodeViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  sendZNTScreenLoad(kLoadStep);
  customizeView();
}

// Because the whole setup can run again at any time, customizeView must stay repeatable: its steps
// should set values and not add views or handlers.
void QStepupRequestCodeViewController::didReceiveMemoryWarning() { customizeView(); }

void QStepupRequestCodeViewController::customizeView() {
  setUpHeaderTitleLabel();
  setupSubTitleLabel();
  setupEmailLabel();
  if (continueBtn_) {
    continueBtn_->setEnabled(true);
    QCodeFlow::setButtonTitle(continueBtn_, "Continue");
  }
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
}

void QStepupRequestCodeViewController::setUpHeaderTitleLabel() {
  if (!viewHeaderTitleLabel_) return;
  viewHeaderTitleLabel_->setText(localized("Get verification code"));
  viewHeaderTitleLabel_->setTextColor(QCodeFlow::darkText());
  viewHeaderTitleLabel_->setFont(QFontManager::SDKFont(17));
}

void QStepupRequestCodeViewController::setupSubTitleLabel() {
  if (!viewSubtitleLabel_) return;
  viewSubtitleLabel_->setText(
      localized("We'll send you a verification code to the email address associated with your Quor Riduvori account."));
  viewSubtitleLabel_->setTextColor(QCodeFlow::greyText());
  viewSubtitleLabel_->setFont(QFontManager::SDKFont(12));
  viewSubtitleLabel_->setNumberOfLines(0);
}

// Tells a name worth showing from a bare phone number: one character other than a digit, hyphen or
// parenthesis is enough. "555-0100" gives false and "pat" gives true; an empty name gives false
// because any_of finds nothing in an empty range.
bool QStepupRequestCodeViewController::showsUserName(const std::optional<std::string>& name) {
  if (!name) return false;
  return std::any_of(name->begin(), name->end(),
                     [](char c) { return !(c >= '0' && c <= '9') && c != '-' && c != '(' && c != ')'; });
}

void QStepupRequestCodeViewController::setupEmailLabel() {
  if (!emailDisplayLabel_) return;
  // This test also guards the dereference of userEmailName_ below, since showsUserName is false
  // for a missing name.
  if (!showsUserName(userEmailName_)) {
    emailDisplayLabel_->setHidden(true);
    return;
  }
  // Shown again explicitly, because an earlier run may have hidden the label.
  emailDisplayLabel_->setHidden(false);
  emailDisplayLabel_->setText(localized("Email:") + " " + *userEmailName_);
  emailDisplayLabel_->setTextColor(QCodeFlow::greyText());
  emailDisplayLabel_->setFont(QFontManager::SDKFont(12));
}

void QStepupRequestCodeViewController::requestValidationCode() {
  QUOR_ASSERT_MAIN_THREAD();
  sendZNTButtonClick(kClickStep);
  // A code is only ever asked for a named customer: without a name nothing is sent.
  if (!userEmailName_ || userEmailName_->empty()) {
    handleError(QSignInManager::errorWithCode(kQErrorRecoveryFailed));
    return;
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  std::weak_ptr<QStepupRequestCodeViewController> weak =
      std::static_pointer_cast<QStepupRequestCodeViewController>(selfPointer());
  QSignInManager::sharedInstance()->generateStepupOTPWithUserName(
      *userEmailName_, [weak](const std::optional<platform::Error>& error) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        if (auto self = weak.lock()) self->requestAnswered(error);
      });
}

void QStepupRequestCodeViewController::requestAnswered(const std::optional<platform::Error>& error) {
  auto nav = navigationController();
  // Must precede the general error branch, which would otherwise handle a locked account as an
  // ordinary failure and leave the customer without the lock-out screen.
  if (error && error->code() == kQErrorRecoveryAccountLocked) {
    auto lockout = std::make_shared<QStepupOTPAccountLockoutViewController>(Login_Challenge_Flow);
    setNextController(lockout);
    if (nav) nav->pushViewController(lockout, false);
    // The navigation controller was fetched at the top and the push is done first, so neither
    // depends on this screen still being on the stack.
    popSelf();
    return;
  }
  if (error) {
    handleError(error);
    return;
  }
  // Reached only after a successful request, so a refused one does not change the name held by the
  // shared manager.
  QOTPManager::sharedInstance()->setupUserName(userEmailName_);
  auto code = std::make_shared<QStepupVerifyCodeViewController>(userEmailName_, Login_Challenge_Flow);
  // Set before the push, so the code screen knows its purpose by the time it appears.
  code->setContinuation(continuation_);
  setNextController(code);
  if (nav) nav->pushViewController(code, true);
  popSelf();
}

}  // namespace quor
