// A returning customer who forgot the password resets it by code and lands on the review screen.
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "flows/reset/QOTPCreatePasswordViewController.h"
#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "services/QSignInManager.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormTextField2.h"

namespace {

constexpr const char* kRenewedPassword = "Renewed7!";

// The code the sandbox e-mailed to `userName` ("" when none).
std::string mailedCode(quor::demo::DemoRun& run, const std::string& userName) {
  std::string code;
  run.services().withState([&](nlohmann::json& state) {
    const auto& entry = state["oneTimeCodes"]["reset"][userName];
    if (entry.is_object() && entry.contains("code")) code = entry["code"];
  });
  return code;
}

bool typeIntoField(quor::demo::DemoRun& run, const std::shared_ptr<quor::QGlobalFormTextField2>& field,
                   const std::string& text) {
  if (!field || !run.ui().tap(field->textField())) return false;
  return run.ui().type(text);
}

}  // namespace

QUOR_DEMO_FLOW("60-password-reset", "A returning customer resets a forgotten password by code") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  run.print("sign-in screen");

  auto& ui = run.ui();
  if (!run.expect(ui.tap(steps.signInScreen()->signinForgotPasswordButton()), "the \"Forgot Password?\" link")) {
    return false;
  }
  if (!run.waitForScreen("QOTPEnterEmailViewController")) return false;
  auto email = std::dynamic_pointer_cast<quor::QOTPEnterEmailViewController>(quor::platform::ScreenDump::topScreen());
  if (!run.expect(email && typeIntoField(run, email->enterEmailField(), quor::demo::kDemoCustomer),
                  "the e-mail field")) {
    return false;
  }
  run.print("forgot password: the address typed");
  ui.tap(email->sendCodeButton());
  if (!run.waitForScreen("QOTPEnterCodeViewController")) return false;
  run.print("the code screen, with the notice that a code went out if the address has an account");

  const std::string code = mailedCode(run, quor::demo::kDemoCustomer);
  if (!run.expect(!code.empty(), "a code e-mailed by the service")) return false;
  auto codeScreen =
      std::dynamic_pointer_cast<quor::QOTPEnterCodeViewController>(quor::platform::ScreenDump::topScreen());
  if (!run.expect(codeScreen && typeIntoField(run, codeScreen->enterCodeField(), code), "the code field")) return false;
  run.print("the code typed");
  ui.tap(codeScreen->sendCodeButton());
  if (!run.waitForScreen("QOTPCreatePasswordViewController")) return false;
  auto create =
      std::dynamic_pointer_cast<quor::QOTPCreatePasswordViewController>(quor::platform::ScreenDump::topScreen());
  if (!run.expect(create && typeIntoField(run, create->passwordField(), kRenewedPassword), "the new-password field")) {
    return false;
  }
  run.print("new password typed");
  ui.tap(create->createPasswordButton());
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.settle(0.5);
  run.print("signed in with the new password: review, with the reset banner");
  return !run.failed();
}
