// A customer whose account is locked is told so at sign-in, asks for a reset code with "Forgot
// Password?", types the code the sandbox e-mails and a new password, which unlocks the account,
// lands on the review screen and pays.
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"

namespace {

constexpr const char* kLockedCustomer = "locked.customer@example.com";
constexpr const char* kUnlockingPassword = "Renewed8!";

}  // namespace

QUOR_DEMO_FLOW("63-locked-customer-reset", "A locked customer resets the password by code, which unlocks the account, and pays") {
  using namespace quor::demo;
  SignInSteps steps(run);
  if (!steps.openSignIn()) return false;
  if (!steps.signInByPassword(kLockedCustomer, kDemoPassword)) return false;
  if (!run.expect(run.waitFor([&] { return run.screen().find("Account Locked") != std::string::npos; }),
                  "the \"Account Locked\" alert"))
    return false;
  run.print("the account is locked: the alert says to reset the password");
  run.expect(tapShown(run, "OK").done, "the alert's \"OK\"");

  run.expect(tapShown(run, "Forgot Password?").done, "the \"Forgot Password?\" link");
  if (!run.waitForScreen("QOTPEnterEmailViewController")) return false;
  run.settle();
  run.print("forgot password: the address from the sign-in form");
  tapShown(run, "Send Code");
  if (!run.waitForScreen("QOTPEnterCodeViewController")) return false;
  run.print("the code screen, with the notice that a code went out if the address has an account");

  if (!steps.resetWithEmailedCode(kLockedCustomer, kUnlockingPassword)) return false;
  run.print("the account unlocked and signed in: review, with the reset banner");
  payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
