// A returning customer who forgot the password resets it with the code the sandbox e-mails,
// lands on the review screen and pays.
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"

namespace {

// Differs from kDemoPassword, so the reset replaces the password with a new one.
constexpr const char* kRenewedPassword = "Renewed7!";

}  // namespace

QUOR_DEMO_FLOW("60-password-reset", "A returning customer resets a forgotten password by code") {
  using namespace quor::demo;
  SignInSteps steps(run);
  if (!steps.openSignIn()) return false;

  run.say("The customer has forgotten the password.");
  // The sign-in screen left by openSignIn carries this link. A miss ends the flow at once, because
  // each later step needs the screen it opens.
  if (!run.expect(tapShown(run, "Forgot Password?").done, "the \"Forgot Password?\" link")) return false;
  if (!run.waitForScreen("QOTPEnterEmailViewController")) return false;
  // The && types only after the tap has reached the field, so the address cannot land in another
  // one.
  run.expect(tapShown(run, "Email Address").done && typeText(run, kDemoCustomer).done, "the e-mail field");
  run.print("forgot password: the address typed");
  // The tap's result is dropped: if it misses, the code screen does not appear and the wait below
  // ends the flow.
  tapShown(run, "Send Code");
  if (!run.waitForScreen("QOTPEnterCodeViewController")) return false;
  run.print("the code screen, with the notice that a code went out if the address has an account");

  // Must be the address typed above, as the helper looks the code up by it.
  if (!steps.resetWithEmailedCode(kDemoCustomer, kRenewedPassword)) return false;
  run.print("signed in with the new password: review, with the reset banner");
  payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
