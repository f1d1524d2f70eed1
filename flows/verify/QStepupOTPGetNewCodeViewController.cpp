/*
 * Supplies the expired-code texts and requests a fresh step-up code. Success replaces this screen
 * with a new code screen, a locked account replaces it with the lock-out screen, and other errors
 * go to handleError. The continuation must be set before the request is answered, since it is
 * copied from this screen at that moment.
 */
#include "flows/verify/QStepupOTPGetNewCodeViewController.h"

#include "flows/verify/QStepupOTPAccountLockoutViewController.h"
#include "flows/verify/QStepupVerifyCodeViewController.h"
#include "records/QErrorCodes.h"
#include "services/QSignInManager.h"
#include "ui/QLoadingViewController.h"

namespace quor {

void QStepupOTPGetNewCodeViewController::initializeWordings() {
  setWordings("Get A New Verification Code",
              "Your verification code has expired. Please request a new code and try again.",
              "We’ll send another verification code to <EMAIL>.", "Get New Verification Code");
}

void QStepupOTPGetNewCodeViewController::sendEmailAction() {
  QLoadingViewController::sharedInstance()->showSpinner();
  std::weak_ptr<QStepupOTPGetNewCodeViewController> weak =
      std::static_pointer_cast<QStepupOTPGetNewCodeViewController>(selfPointer());
  // A missing user name is sent as an empty string, so the request is still made and its answer
  // decides what happens.
  QSignInManager::sharedInstance()->generateStepupOTPWithUserName(
      userName().value_or(""), [weak](const std::optional<platform::Error>& error) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        auto self = weak.lock();
        if (!self) return;
        if (!error) {
          auto code = std::make_shared<QStepupVerifyCodeViewController>(self->userName(), self->flowName_GA());
          // Without this copy the new code screen would hold no purpose from this flow, and a
          // reset or re-authorisation would lose its next screen and pending action.
          code->setContinuation(self->continuation());
          code->setResentEmailFlow(true);
          self->replaceSelfWith(code, false);
        } else if (error->code() == kQErrorRecoveryAccountLocked) {
          self->replaceSelfWith(std::make_shared<QStepupOTPAccountLockoutViewController>(self->flowName_GA()), true);
        } else {
          self->handleError(error);
        }
      });
}

}  // namespace quor
