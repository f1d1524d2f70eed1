// A challenged sign-in passes the step-up by a code the sandbox e-mails, after one mistyped
// code, then goes on to review and pays.
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"

namespace {

// An account whose sign-in is challenged even with the right password.
constexpr const char* kCodeCustomer = "code.customer@example.com";

}  // namespace

QUOR_DEMO_FLOW("51-step-up-code", "A challenged sign-in passes by an e-mailed code") {
  using namespace quor::demo;
  SignInSteps steps(run);
  if (!steps.openSignIn()) return false;
  // Success here means the button was tapped; the challenge itself is confirmed by the options
  // screen on the next line.
  if (!steps.signInByPassword(kCodeCustomer, kDemoPassword)) return false;
  if (!run.waitForScreen("QStepupOptionsViewController")) return false;
  run.print("challenged: the step-up options");

  if (!run.expect(tapShown(run, "Receive a Verification Code").done, "the code row")) return false;
  if (!run.waitForScreen("QStepupRequestCodeViewController")) return false;
  run.print("the code request");
  // This is the step that has the code sent, so lastCodeSentTo is asked only later.
  tapShown(run, "Continue");
  if (!run.waitForScreen("QStepupVerifyCodeViewController")) return false;
  run.print("a code was e-mailed: the code screen");

  run.say("The customer mistypes the code once.");
  run.expect(tapShown(run, "Enter Code").done, "the code field");
  typeText(run, "000000");
  tapShown(run, "Submit");
  // A refused code leaves the customer on this screen, so a fixed pause takes the place of a
  // waitForScreen.
  run.settle(1);
  run.print("a mistyped code");

  // Read after the failed try, so the flow types the latest code sent to this address.
  const std::string code = run.lastCodeSentTo(kCodeCustomer);
  if (!run.expect(!code.empty(), "a code e-mailed to the customer")) return false;
  run.say("The customer reads the code in the e-mail and types it.");
  // The field is tapped again, and the real code has to take the place of "000000" for the submit
  // to pass.
  tapShown(run, "Enter Code");
  typeText(run, code);
  tapShown(run, "Submit");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("the code passed: on to review");
  payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
