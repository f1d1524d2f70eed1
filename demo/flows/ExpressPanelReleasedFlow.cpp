// The express panel's password sign-in while the shop lets go of the panel: the password typed
// and GO, the shop's window waits for the sign-in, the shop removes the panel before the answer
// comes, and still the checkout opens at review, the window takes touches again and the customer
// pays.
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "demo/flows/ExpressFlows.h"
#include "demo/flows/SignInFlows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QSignInManager.h"

QUOR_DEMO_FLOW("72-express-panel-released", "The express panel's password sign-in with the panel removed midway") {
  using namespace quor;
  demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  run.merchant().paymentInfo()->merchantInfo()->userReviewAction = 2;
  QSignInManager::sharedInstance()->rememberUserEmailAddress(std::string(demo::kDemoCustomer));
  auto panel = demo::placeExpressPanel(run);
  if (!panel) return false;
  demo::slideExpressCard(run, panel);
  run.ui().type(demo::kDemoPassword);
  run.print("the express panel: password typed");
  // The sign-in's answer is held back two seconds, so the shop changes its screen meanwhile.
  const char* tokenPath = "/apps/qxo-mobile/oauth2/token";
  run.services().delayNext(tokenPath, 2);
  run.ui().pressReturn();
  run.waitFor([&] { return !run.services().requestsTo(tokenPath).empty(); });
  auto window = platform::Application::sharedApplication().keyWindow();
  run.expect(window && !window->isUserInteractionEnabled(), "the shop's window to wait for the sign-in");
  panel->removeFromSuperview();
  std::weak_ptr<QuorExpressCheckoutView> released = panel;
  panel.reset();
  run.expect(released.expired(), "the panel gone");
  run.print("the shop removed the panel while the sign-in is on its way");

  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.print("signed in: review");
  run.expect(window && window->isUserInteractionEnabled(), "the shop's window to take touches again");
  demo::payAndCheckSummary(run, "the default card", "1111");
  return !run.failed();
}
