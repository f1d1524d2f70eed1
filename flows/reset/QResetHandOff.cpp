/*
 * Builds the code-flow screens with the reset's flow constant, each call giving a new screen that
 * the caller owns, and reads a pending re-authentication out of the screen it is handed.
 */
#include "flows/reset/QResetHandOff.h"

#include "flows/signin/QReauthorizeSignInViewController.h"
#include "flows/verify/QCodeFlow.h"
#include "flows/verify/QOTPAccountLockoutViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPGetNewCodeViewController.h"

namespace quor::QResetHandOff {

std::shared_ptr<QViewController> codeEntryScreen(const std::string& userName) {
  return std::make_shared<QOTPEnterCodeViewController>(userName, Forgot_Password_Flow);
}

std::shared_ptr<QViewController> newCodeScreen(const std::string& userName) {
  return std::make_shared<QOTPGetNewCodeViewController>(userName, Forgot_Password_Flow);
}

std::shared_ptr<QViewController> lockoutScreen() {
  return std::make_shared<QOTPAccountLockoutViewController>(Forgot_Password_Flow);
}

std::optional<PendingReauthorization> pendingReauthorization(const platform::ViewController& screen) {
  // The cast goes by the screen's runtime type, derived classes included. Another screen gives
  // none, which is not the same as a result whose two members are both empty.
  auto* reauthorization = dynamic_cast<const QReauthorizeSignInViewController*>(&screen);
  if (!reauthorization) return std::nullopt;
  return PendingReauthorization{.pendingAction = reauthorization->delegateFunctionActivity(),
                                .nextController = reauthorization->nextController()};
}

}  // namespace quor::QResetHandOff
