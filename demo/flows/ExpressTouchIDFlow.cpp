// A remembered customer who allowed Touch ID slides the express panel's card on the shop's screen:
// the fingerprint signs them in with the stored refresh token, the checkout opens at review and
// they pay.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "demo/flows/ExpressFlows.h"
#include "demo/flows/SignInFlows.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/PresentedAlert.h"
#include "services/QTokenManager.h"

QUOR_DEMO_FLOW("71-express-touch-id", "A remembered customer signs in from the express panel with Touch ID") {
  using namespace quor::demo;
  auto& sensor = quor::platform::Biometrics::shared();
  // The device has Touch ID with a finger enrolled.
  sensor.setAvailable(true);

  run.say("First visit: the customer signs in, allows Touch ID when asked, and pays.");
  SignInSteps steps(run);
  if (!steps.openSignIn()) return false;
  if (!steps.signInByPassword(kDemoCustomer, kDemoPassword)) return false;
  run.waitFor([] { return quor::platform::AlertStack::shared().top() != nullptr; });
  run.print("asked once whether to use Touch ID");
  run.expect(tapShown(run, "Allow").done, "an \"Allow\" button");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(quor::QTokenManager::sharedInstance()->hasRefreshToken(), "a refresh token kept for Touch ID");
  payAndCheckSummary(run, "the default Quor card", "1111");

  run.say("Next visit: the shop shows its express panel; the customer slides the card and the finger is recognised.");
  sensor.scriptAnswer(std::nullopt);
  auto panel = placeExpressPanel(run);
  if (!panel) return false;
  run.print("the shop's screen with the express panel");
  slideExpressCard(run, panel);
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(sensor.evaluations().size() == 1, "one fingerprint prompt");
  run.print("signed in by Touch ID from the shop's screen: review");
  payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
