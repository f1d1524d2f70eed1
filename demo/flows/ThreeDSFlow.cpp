// A returning customer pays at a shop that asks for 3-D Secure: signed in, the review screen,
// "Pay", the card issuer's page in the checkout's web view, the code from the issuer's text
// message typed and accepted, and the summary the shop receives.
#include <cstdio>
#include <memory>
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/ui/WebView.h"
#include "records/QuorPaymentSummary.h"

QUOR_DEMO_FLOW("31-three-d-secure", "A returning customer passes the card issuer's 3-D Secure check and pays") {
  using namespace quor;
  // The shop asks for 3-D Secure; the card issuer's server runs on https beside the sandbox.
  if (!run.setThreeDSecure(true)) return false;
  std::printf("\nThe card issuer's server runs on %s.\n", run.issuer()->baseURL().c_str());

  auto review = demo::openReturningCheckoutAtReview(run);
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
  run.print("3-D Secure: the issuer's page asks for the code it sent to the customer's phone");
  run.expect(run.issuer()->lastRequestTo("/acs").has_value(), "the challenge posted to the issuer");

  const std::string code = run.lastCodeSentTo("the card holder's phone");
  run.say("The customer types the code from the text message and submits it.");
  run.expect(demo::tapShown(run, "code").done && demo::typeText(run, code).done, "the page's code field");
  run.print("the code typed into the issuer's page");
  run.expect(demo::tapShown(run, "Submit").done, "the issuer's \"Submit\"");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "success",
             "the merchant to receive the payment summary");
  run.settle();
  run.print("after the payment: the shop's screen again");
  auto summary = run.merchant().lastSummary();
  run.expect(summary && summary->lastFourDigits == std::optional<std::string>("1111"),
             "the summary to name the default card (ending 1111)");
  return !run.failed();
}
