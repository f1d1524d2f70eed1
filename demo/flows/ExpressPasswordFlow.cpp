// A remembered customer checks out from the shop's own screen: the express panel shows the card
// and the masked name, the card slides open and the password signs them in straight to review.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/ExpressFlows.h"
#include "demo/flows/SignInFlows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "services/QSignInManager.h"

QUOR_DEMO_FLOW("70-express-password", "A remembered customer signs in from the express panel with a password") {
  quor::demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  quor::QSignInManager::sharedInstance()->rememberUserEmailAddress(std::string(quor::demo::kDemoCustomer));
  auto panel = quor::demo::placeExpressPanel(run);
  if (!panel) return false;
  run.print("the shop's screen with the express panel");
  quor::demo::slideExpressCard(run, panel);
  run.print("the card slid aside: the password field");
  run.ui().type(quor::demo::kDemoPassword);
  run.print("password typed: GO");
  run.ui().pressReturn();
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in from the shop's screen: review");
  run.expect(quor::platform::Application::sharedApplication().keyWindow()->isUserInteractionEnabled(),
             "the shop's window to take touches again");
  return !run.failed();
}
