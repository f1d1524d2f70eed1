// A customer who checked out once (and stayed remembered on this device) comes back and checks
// out from the shop's own screen: the express panel shows the card and the masked name, the card
// slides open and the password signs them in straight to review, and they pay.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "demo/flows/ExpressFlows.h"
#include "demo/flows/SignInFlows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

QUOR_DEMO_FLOW("70-express-password", "A remembered customer signs in from the express panel with a password") {
  using namespace quor::demo;
  SignInSteps steps(run);
  run.say("First visit: the customer signs in (\"Remember me\" stays on) and pays.");
  if (!steps.openSignIn()) return false;
  if (!steps.signInByPassword(kDemoCustomer, kDemoPassword)) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  payAndCheckSummary(run, "the default Quor card", "1111");

  run.say("Next visit: the shop shows its express panel to the remembered customer.");
  auto panel = placeExpressPanel(run);
  if (!panel) return false;
  run.print("the shop's screen with the express panel");
  slideExpressCard(run, panel);
  run.print("the card slid aside: the password field");
  run.ui().type(kDemoPassword);
  run.print("password typed: GO");
  run.ui().pressReturn();
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in from the shop's screen: review");
  run.expect(quor::platform::Application::sharedApplication().keyWindow()->isUserInteractionEnabled(),
             "the shop's window to take touches again");
  payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
