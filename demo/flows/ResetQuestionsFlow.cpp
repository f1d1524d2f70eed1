// A customer whose account asks security questions resets a forgotten password: the code, the
// questions, the new password, and review with the reset banner.
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "services/QSignInManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"

namespace {

// This account gets the security questions between the code and the new password, which the flow's
// order of screens depends on.
constexpr const char* kResetQuestionsCustomer = "questions.customer@example.com";

// Gives the top screen as T, or null when it is of another class, so each call follows a
// waitForScreen for that same class.
template <typename T>
std::shared_ptr<T> resetTop() {
  return std::dynamic_pointer_cast<T>(quor::platform::ScreenDump::topScreen());
}

}  // namespace

QUOR_DEMO_FLOW("61-password-reset-questions", "A reset that asks security questions ends on review") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  auto& ui = run.ui();
  ui.actAsCustomer();
  // Has to precede openCheckout: the flow expects sign-in as the first screen and has no step for
  // sign-up.
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  run.expect(ui.tap(steps.signInScreen()->signinForgotPasswordButton()), "the \"Forgot Password?\" link");
  if (!run.waitForScreen("QOTPEnterEmailViewController")) return false;
  auto email = resetTop<quor::QOTPEnterEmailViewController>();
  run.expect(ui.tap(email->enterEmailField()->textField()) && ui.type(kResetQuestionsCustomer), "the address typed");
  run.print("forgot password: the address typed");
  run.expect(ui.tap(email->sendCodeButton()), "the send button");
  if (!run.waitForScreen("QOTPEnterCodeViewController")) return false;

  // Declared outside the lambda so that the code outlives the access to the service's state.
  std::string code;
  run.services().withState([&](nlohmann::json& state) {
    // Read only after the code screen is up, when the service has stored the code for this
    // address. An entry without a "code" member gives an empty string.
    code = state["oneTimeCodes"]["reset"][kResetQuestionsCustomer].value("code", "");
  });
  auto codeScreen = resetTop<quor::QOTPEnterCodeViewController>();
  run.expect(ui.tap(codeScreen->enterCodeField()->textField()) && ui.type(code), "the mailed code typed");
  run.print("the code typed");
  run.expect(ui.tap(codeScreen->sendCodeButton()), "the code's button");
  // Here the code leads to the step-up options instead of the new-password screen. That is why the
  // flow does not use resetWithEmailedCode, which waits for QOTPCreatePasswordViewController right
  // after submitting.
  if (!run.waitForScreen("QStepupOptionsViewController")) return false;
  run.print("the account asks for a check: the options");
  run.expect(ui.tapRowWithText("Confirm Account Details"), "the questions row");
  if (!run.waitForScreen("QChallengeViewController")) return false;
  // No field is tapped first, so the typed answer relies on the first question having the focus
  // when the screen appears. The second question is answered by picking a row, and the && leaves
  // it alone if the typing failed.
  run.expect(ui.type("Rex") && ui.tapRowWithText("Oslo"), "both questions answered");
  run.print("the security questions answered");
  run.expect(ui.tap("Continue"), "\"Continue\"");
  if (!run.waitForScreen("QOTPCreatePasswordViewController")) return false;
  auto create = resetTop<quor::QOTPCreatePasswordViewController>();
  // The focus is set by a tap this time, before anything is typed.
  run.expect(ui.tap(create->passwordField()->textField()) && ui.type("Renewed7!"), "the new password typed");
  run.print("the answers passed: a new password typed");
  run.expect(ui.tap(create->createPasswordButton()), "\"Create Password\"");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("the password reset and the customer signed in: review, with the reset banner");
  // The review screen alone would also follow an ordinary sign-in; the banner's text shows that it
  // was reached through the reset. The flow ends here without paying.
  run.expect(ui.findByText("Your password has been successfully reset.") != nullptr, "the reset banner");
  return !run.failed();
}
