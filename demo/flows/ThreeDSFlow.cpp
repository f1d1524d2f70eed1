// A returning customer pays at a shop that asks for 3-D Secure: signed in, the review screen,
// "Pay", the card issuer's page in the checkout's web view, the code entered and accepted, and
// the summary the shop receives.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "demo/flows/IssuerServer.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/base/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "records/QuorPaymentSummary.h"
#include "records/QuorThreeDSSetUp.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "sandbox/lib/SelfSignedCertificate.h"
#include "session/QSDKManager.h"
#include "ui/QNavigationController.h"

namespace {

// Any code passes at the issuer stand-in; what it answers follows its `threeDS.outcome`.
constexpr const char* kIssuerCode = "123456";

}  // namespace

QUOR_DEMO_FLOW("31-three-d-secure", "A returning customer passes the card issuer's 3-D Secure check and pays") {
  using namespace quor;
  demo::IssuerServer issuer;
  if (!run.expect(issuer.server() != nullptr, "the issuer's https sandbox to start")) return false;
  run.services().withState(
      [&](nlohmann::json& state) { state[sandbox::routes::kThreeDSStateKey]["acsBase"] = issuer.server()->baseURL(); });
  std::printf("\nThe card issuer's server runs on %s.\n", issuer.server()->baseURL().c_str());

  auto review = demo::openReturningCheckoutAtReview(run, [](QuorPaymentInfo& payment) {
    auto threeDS = std::make_shared<QuorThreeDSSetUp>();
    threeDS->threeDSActive = QuorActivate3DS;
    payment.setThreeDSSetUp(threeDS);
  });
  if (!review) return false;
  run.print("review: the default card in front");

  // "Pay": the service asks for 3-D Secure and the checkout posts the challenge to the issuer.
  run.expect(run.ui().tap("continueButton"), "the \"Pay\" button");
  if (!run.waitForScreen("QThreeDSAuthenticationViewController")) return false;
  auto screen = review->threeDSVC();
  if (!run.expect(screen != nullptr, "the 3-D Secure screen")) return false;
  auto web = screen->authenticationWebView();
  run.waitFor([&] { return web && !web->isLoading() && web->request(); });
  run.settle();
  run.print("3-D Secure: the issuer's page asks for the code sent to the customer's phone");
  run.expect(issuer.server()->lastRequestTo("/acs").has_value(), "the challenge posted to the issuer");

  std::printf("\nThe customer enters the code %s; the issuer posts its result to the term address.\n", kIssuerCode);
  issuer.server()->withState([](nlohmann::json& state) {
    state[sandbox::routes::kThreeDSStateKey]["outcome"] = sandbox::routes::kThreeDSOutcomePass;
  });
  run.expect(run.ui().submitWebForm({{"code", kIssuerCode}}), "the issuer's form");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "success",
             "the merchant to receive the payment summary");
  run.settle();
  run.print("after the payment: the shop's screen again");
  auto summary = run.merchant().lastSummary();
  run.expect(summary != nullptr, "the summary of the payment");
  if (summary) {
    std::printf("\nThe shop's summary: call id %s, card ending %s.\n", summary->callId.value_or("").c_str(),
                summary->lastFourDigits.value_or("").c_str());
  }
  return !run.failed();
}
