// A customer signs in by password and allows Touch ID, then leaves the checkout; when they come
// back to the shop and open the checkout again, a fingerprint signs them in with the refresh
// token kept for it, and they pay.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/PresentedAlert.h"
#include "services/QTokenManager.h"

QUOR_DEMO_FLOW("21-sign-in-touch-id", "A remembered customer signs in with Touch ID") {
  quor::demo::SignInSteps steps(run);
  // The device has Touch ID with a finger enrolled.
  auto& sensor = quor::platform::Biometrics::shared();
  sensor.setAvailable(true);
  if (!steps.openSignIn()) return false;
  if (!steps.signInByPassword(quor::demo::kDemoCustomer, quor::demo::kDemoPassword)) return false;
  run.waitFor([] { return quor::platform::AlertStack::shared().top() != nullptr; });
  run.settle(0.5);
  run.print("asked once whether to use Touch ID");
  run.expect(quor::demo::tapShown(run, "Allow").done, "an \"Allow\" button");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(quor::QTokenManager::sharedInstance()->hasRefreshToken(), "a refresh token kept for Touch ID");
  run.print("signed in by password");
  run.say("The customer leaves without paying, to come back later: the cross, then \"OK\".");
  run.expect(quor::demo::tapBarButton(run, false).done, "the cross to leave");
  run.expect(quor::demo::tapShown(run, "OK").done, "an \"OK\" button");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.settle();

  run.say("Later the customer opens the checkout again; their finger is recognised.");
  sensor.scriptAnswer(std::nullopt);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(sensor.evaluations().size() == 1, "one fingerprint prompt");
  run.print("signed in by Touch ID");
  quor::demo::payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
