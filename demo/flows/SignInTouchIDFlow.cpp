// A customer signs in by password and allows Touch ID; the next time the app is opened, a
// fingerprint signs them in with the refresh token kept for it.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "platform/kits/Biometrics.h"
#include "platform/ui/PresentedAlert.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"

QUOR_DEMO_FLOW("21-sign-in-touch-id", "A remembered customer signs in with Touch ID") {
  quor::demo::SignInSteps steps(run);
  auto& sensor = quor::platform::Biometrics::shared();
  steps.useSandboxMerchant();
  sensor.setAvailable(true);
  quor::QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  if (!steps.signInByPassword(quor::demo::kDemoCustomer, quor::demo::kDemoPassword)) return false;
  run.waitFor([] { return quor::platform::AlertStack::shared().top() != nullptr; });
  run.settle(0.5);
  run.print("asked once whether to use Touch ID");
  run.expect(run.ui().chooseAlertButton("Allow"), "an \"Allow\" button");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(quor::QTokenManager::sharedInstance()->hasRefreshToken(), "a refresh token kept for Touch ID");
  run.print("signed in by password");
  run.expect(run.ui().tapRightBarButton(), "the cross to leave");
  run.expect(run.ui().chooseAlertButton("OK"), "an \"OK\" button");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });

  // The app starts again; the customer's finger is recognised.
  run.restartApp();
  steps.useSandboxMerchant();
  sensor.setAvailable(true);
  sensor.scriptAnswer(std::nullopt);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.expect(sensor.evaluations().size() == 1, "one fingerprint prompt");
  run.print("signed in by Touch ID");
  return !run.failed();
}
