// A returning customer signs in with user name and password, lands on the review screen and
// continues to the shop, which receives the payment summary.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"
#include "services/QSignInManager.h"

QUOR_DEMO_FLOW("20-sign-in-password", "A returning customer signs in with a password") {
  quor::demo::SignInSteps steps(run);
  if (!steps.openSignIn()) return false;
  if (!steps.signInByPassword(quor::demo::kDemoCustomer, quor::demo::kDemoPassword)) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in: the customer's cards lead to review; the shop takes the payment itself (\"Continue\")");
  run.expect(quor::QSignInManager::sharedInstance()->hasUserRememberedEmailAddress(),
             "the customer to be remembered (the box was on)");
  quor::demo::payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
