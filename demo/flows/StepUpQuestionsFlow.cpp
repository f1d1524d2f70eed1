// A challenged sign-in passes the step-up by the account's security questions, then goes on to
// review.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "services/QSignInManager.h"

namespace {

constexpr const char* kQuestionsCustomer = "questions.customer@example.com";

}  // namespace

QUOR_DEMO_FLOW("50-step-up-questions", "A challenged sign-in passes by security questions") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  if (!steps.signInByPassword(kQuestionsCustomer, quor::demo::kDemoPassword)) return false;
  if (!run.waitForScreen("QStepupOptionsViewController")) return false;
  run.print("challenged: the step-up options");

  if (!run.expect(run.ui().tapRowWithText("Confirm Account Details"), "the questions row")) return false;
  if (!run.waitForScreen("QChallengeViewController")) return false;
  run.settle(0.5);
  run.print("the security questions");

  // The first question is typed (the keyboard is already on its field), the second is picked.
  run.ui().type("Rex");
  if (!run.expect(run.ui().tapRowWithText("Oslo"), "the answer \"Oslo\"")) return false;
  run.settle(0.5);
  run.print("both questions answered");
  run.ui().tap("Continue");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("the answers passed: on to review");
  return !run.failed();
}
