/*
 * Requests the step-up code again for the screen's user name and, on success, returns to the code
 * screen with the resend marked. A locked account replaces this screen with the lock-out screen,
 * and other errors go to handleError.
 */
#include "flows/verify/QStepupOTPEmailResendViewController.h"

#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QStepupOTPAccountLockoutViewController.h"
#include "records/QErrorCodes.h"
#include "services/QSignInManager.h"
#include "ui/QLoadingViewController.h"

namespace quor {

void QStepupOTPEmailResendViewController::resendEmail() {
  QLoadingViewController::sharedInstance()->showSpinner();
  std::weak_ptr<QStepupOTPEmailResendViewController> weak =
      std::static_pointer_cast<QStepupOTPEmailResendViewController>(selfPointer());
  QSignInManager::sharedInstance()->generateStepupOTPWithUserName(
      userName().value_or(""), [weak](const std::optional<platform::Error>& error) {
        // Hidden before the weak pointer is checked, so the shared spinner goes away even if this
        // screen no longer exists.
        QLoadingViewController::sharedInstance()->hideSpinner();
        auto self = weak.lock();
        if (!self) return;
        if (!error) {
          // Marked first: the code screen reads the mark as it comes back into view.
          self->markPreviousAsResent();
          self->popSelf();
        } else if (error->code() == kQErrorRecoveryAccountLocked) {
          self->replaceSelfWith(std::make_shared<QStepupOTPAccountLockoutViewController>(Login_Challenge_Flow), false);
        } else {
          self->handleError(error);
        }
      });
}

}  // namespace quor
