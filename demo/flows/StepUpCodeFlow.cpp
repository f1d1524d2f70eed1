// A challenged sign-in passes the step-up by a code sent by e-mail, then goes on to review.
#include <string>

#include <nlohmann/json.hpp>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "flows/verify/QStepupVerifyCodeViewController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TextField.h"
#include "services/QSignInManager.h"
#include "ui/QGlobalFormTextField2.h"

namespace {

constexpr const char* kCodeCustomer = "code.customer@example.com";

// The code the sandbox "e-mailed" to the customer.
std::string stepUpMailedCode(quor::demo::DemoRun& run) {
  const auto state = run.services().state();
  if (!state.contains("oneTimeCodes") || !state["oneTimeCodes"].contains("stepUp")) return "";
  const auto& codes = state["oneTimeCodes"]["stepUp"];
  return codes.contains(kCodeCustomer) ? codes[kCodeCustomer].value("code", "") : "";
}

}  // namespace

QUOR_DEMO_FLOW("51-step-up-code", "A challenged sign-in passes by an e-mailed code") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  if (!steps.signInByPassword(kCodeCustomer, quor::demo::kDemoPassword)) return false;
  if (!run.waitForScreen("QStepupOptionsViewController")) return false;
  run.print("challenged: the step-up options");

  if (!run.expect(run.ui().tapRowWithText("Receive a Verification Code"), "the code row")) return false;
  if (!run.waitForScreen("QStepupRequestCodeViewController")) return false;
  run.print("the code request");
  run.ui().tap("Continue");
  if (!run.waitForScreen("QStepupVerifyCodeViewController")) return false;
  run.print("a code was e-mailed: the code screen");

  auto screen =
      std::dynamic_pointer_cast<quor::QStepupVerifyCodeViewController>(quor::platform::ScreenDump::topScreen());
  if (!run.expect(screen != nullptr, "the code screen")) return false;
  run.ui().tap(screen->enterCodeField()->textField());
  run.ui().type("000000");
  run.ui().tap("Submit");
  run.settle(1);
  run.print("a mistyped code");

  run.ui().tap(screen->enterCodeField()->textField());
  run.ui().type(stepUpMailedCode(run));
  run.ui().tap("Submit");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("the code passed: on to review");
  return !run.failed();
}
