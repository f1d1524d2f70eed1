// A returning customer signs in with user name and password and lands on the review screen.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "services/QSignInManager.h"

QUOR_DEMO_FLOW("20-sign-in-password", "A returning customer signs in with a password") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  // This device has completed a checkout before, so the checkout opens on sign-in.
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  run.print("sign-in screen");
  if (!steps.signInByPassword(quor::demo::kDemoCustomer, quor::demo::kDemoPassword)) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in: the customer's cards lead to review");
  run.expect(quor::QSignInManager::sharedInstance()->hasUserRememberedEmailAddress(),
             "the customer to be remembered (the box was on)");
  return !run.failed();
}
