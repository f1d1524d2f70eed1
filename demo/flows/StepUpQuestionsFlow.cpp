// A challenged sign-in passes the step-up by the account's security questions, then goes on to
// review and pays.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"

namespace {

constexpr const char* kQuestionsCustomer = "questions.customer@example.com";

}  // namespace

QUOR_DEMO_FLOW("50-step-up-questions", "A challenged sign-in passes by security questions") {
  using namespace quor::demo;
  SignInSteps steps(run);
  if (!steps.openSignIn()) return false;
  if (!steps.signInByPassword(kQuestionsCustomer, kDemoPassword)) return false;
  if (!run.waitForScreen("QStepupOptionsViewController")) return false;
  run.print("challenged: the step-up options");

  if (!run.expect(tapShown(run, "Confirm Account Details").done, "the questions row")) return false;
  if (!run.waitForScreen("QChallengeViewController")) return false;
  run.settle(0.5);
  run.print("the security questions");

  // The first question is typed (the keyboard is already on its field), the second is picked.
  typeText(run, "Rex");
  if (!run.expect(tapShown(run, "Oslo").done, "the answer \"Oslo\"")) return false;
  run.settle(0.5);
  run.print("both questions answered");
  tapShown(run, "Continue");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("the answers passed: on to review");
  payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
