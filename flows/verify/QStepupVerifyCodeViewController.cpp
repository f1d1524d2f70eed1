/*
 * Checks the entered step-up code and chooses the screen that follows. verifyOTPCode tests the
 * field locally, sends its answer with the user name, and passes the reply to afterCheck and then
 * to routeStepUpCheck. Routing looks at an error first, then at new terms, and last at the
 * continuation's purpose; continueWithTerms switches on the same purposes but puts a terms screen
 * in front. The continuation is read when the reply arrives, so it has to be set before then.
 */
#include "flows/verify/QStepupVerifyCodeViewController.h"

#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupOTPAccountLockoutViewController.h"
#include "flows/verify/QStepupOTPGetNewCodeViewController.h"
#include "platform/base/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "records/QErrorCodes.h"
#include "services/QSignInManager.h"
#include "services/analytics/QuorAdTrackingManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLoadingViewController.h"

namespace quor {

void QStepupVerifyCodeViewController::initializeWordings() {
  setWordings("Enter Verification Code", "Password Verification Code Resent",
              "Sorry, the verification code you entered doesn't match what we sent. Please try again.");
}

void QStepupVerifyCodeViewController::viewWillAppear(bool animated) {
  QOTPEnterCodeViewController::viewWillAppear(animated);
  if (enterCodeField()) enterCodeField()->textField()->becomeFirstResponder();
}

void QStepupVerifyCodeViewController::verifyOTPCode() {
  QUOR_ASSERT_MAIN_THREAD();
  if (sendCodeButton()) sendCodeButton()->buttonClicked();
  auto field = enterCodeField();
  if (!field) return;
  // A field that has not passed its rule shows the rule's result and sends nothing. This return
  // comes before the spinner starts, so there is no spinner to take down.
  if (!field->getVerifiedStatus()) {
    field->setErrorOrTitleLabelToRealValue(field->runValidationRule());
    return;
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  field->stopEditing();
  // The callback holds this shared pointer, so the controller outlives the request even if its
  // screen is gone by the time the reply comes.
  auto self = std::static_pointer_cast<QStepupVerifyCodeViewController>(selfPointer());
  QSignInManager::sharedInstance()->verifyStepupOTPWithToken(
      fieldAnswer(), userName().value_or(""),
      [self](const std::optional<platform::Error>& error, bool acceptNewTerms,
             const std::optional<nlohmann::json>& tncEntryInfo) {
        // Runs on success and failure alike, and before routing, which may replace this screen.
        self->afterCheck(error);
        self->routeStepUpCheck(error, acceptNewTerms, tncEntryInfo);
      });
}

void QStepupVerifyCodeViewController::routeStepUpCheck(const std::optional<platform::Error>& error, bool acceptNewTerms,
                                                       const std::optional<nlohmann::json>& tncEntryInfo) {
  if (error) {
    switch (error->code()) {
      case kQErrorRecoveryWrongCode:
        showWrongCode();
        break;
      case kQErrorRecoveryTooManyAttempts: {
        // The new-code screen takes over the user name, flow name and continuation, so a later
        // code can still lead to the same destination. The lock-out screen gets the flow name
        // alone.
        auto newCode = std::make_shared<QStepupOTPGetNewCodeViewController>(userName(), flowName_GA());
        newCode->setContinuation(continuation_);
        replaceSelfWith(newCode, false);
        break;
      }
      case kQErrorRecoveryAccountLocked:
        replaceSelfWith(std::make_shared<QStepupOTPAccountLockoutViewController>(flowName_GA()), false);
        break;
      default:
        handleError(error);
    }
    return;
  }
  if (acceptNewTerms) {
    continueWithTerms(tncEntryInfo);
    return;
  }
  switch (continuation_.purpose) {
    case QStepupContinuation::Purpose::SignIn:
      QStepupRoute::createIntentAndContinue(selfPointer());
      break;
    case QStepupContinuation::Purpose::PasswordReset:
      // Without a navigation controller or a next screen nothing is pushed and this screen stays.
      if (auto nav = navigationController(); nav && continuation_.nextController) {
        setNextController(continuation_.nextController);
        nav->pushViewController(continuation_.nextController, true);
      }
      break;
    case QStepupContinuation::Purpose::ReAuthorization:
      QStepupRoute::finishReAuthorization(selfPointer(), continuation_);
      break;
  }
}

void QStepupVerifyCodeViewController::continueWithTerms(const std::optional<nlohmann::json>& tncEntryInfo) {
  auto nav = navigationController();
  switch (continuation_.purpose) {
    case QStepupContinuation::Purpose::SignIn: {
      QuorAdTrackingManager::addCampaignEvent("LOGIN");
      if (nav) nav->pushViewController(std::make_shared<QUpdatedTCViewController>(tncEntryInfo), true);
      break;
    }
    case QStepupContinuation::Purpose::PasswordReset: {
      auto terms = std::make_shared<QUpdatedTCViewController>(tncEntryInfo);
      // The new-password screen is not pushed here as it is in routeStepUpCheck; the terms screen
      // receives it as its next controller.
      terms->setNextController(continuation_.nextController);
      if (nav) nav->pushViewController(terms, true);
      break;
    }
    case QStepupContinuation::Purpose::ReAuthorization: {
      auto terms = std::make_shared<QReauthorizeUpdatedTCViewController>(tncEntryInfo);
      // The pending action moves to the terms screen along with the next controller, in place of
      // the finishReAuthorization call made when there are no new terms.
      terms->setDelegateFunctionActivity(continuation_.pendingAction);
      terms->setNextController(continuation_.nextController);
      if (nav) nav->pushViewController(terms, true);
      // Only this purpose also takes the code screen away. The navigation controller was read at
      // the top, before the screen leaves it.
      popSelf();
      break;
    }
  }
}

}  // namespace quor
