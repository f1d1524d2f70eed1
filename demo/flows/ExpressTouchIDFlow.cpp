// A remembered customer who allowed Touch ID slides the express panel's card on the shop's screen:
// the fingerprint signs them in with the stored refresh token and the checkout opens at review.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/ExpressFlows.h"
#include "demo/flows/SignInFlows.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/PresentedAlert.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"

QUOR_DEMO_FLOW("71-express-touch-id", "A remembered customer signs in from the express panel with Touch ID") {
  quor::demo::SignInSteps steps(run);
  auto& sensor = quor::platform::Biometrics::shared();
  steps.useSandboxMerchant();
  sensor.setAvailable(true);
  quor::QSignInManager::sharedInstance()->rememberUserEmailAddress(std::string(quor::demo::kDemoCustomer));

  // First visit: a password from the panel, and the customer allows Touch ID when asked.
  auto panel = quor::demo::placeExpressPanel(run);
  if (!panel) return false;
  quor::demo::slideExpressCard(run, panel);
  run.ui().type(quor::demo::kDemoPassword);
  run.ui().pressReturn();
  run.waitFor([] { return quor::platform::AlertStack::shared().top() != nullptr; });
  run.print("asked once whether to use Touch ID");
  run.expect(run.ui().chooseAlertButton("Allow"), "an \"Allow\" button");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(quor::QTokenManager::sharedInstance()->hasRefreshToken(), "a refresh token kept for Touch ID");
  run.expect(run.ui().tapRightBarButton(), "the cross to leave");
  run.expect(run.ui().chooseAlertButton("OK"), "an \"OK\" button");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  panel->removeFromSuperview();

  // The app starts again; the panel is back and the finger is recognised.
  run.restartApp();
  steps.useSandboxMerchant();
  sensor.setAvailable(true);
  sensor.scriptAnswer(std::nullopt);
  panel = quor::demo::placeExpressPanel(run);
  if (!panel) return false;
  run.print("the shop's screen with the express panel");
  quor::demo::slideExpressCard(run, panel);
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(sensor.evaluations().size() == 1, "one fingerprint prompt");
  run.print("signed in by Touch ID from the shop's screen: review");
  return !run.failed();
}
