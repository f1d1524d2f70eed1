// A returning customer pays at a shop that asks for 3-D Secure: signed in, the review screen,
// "Pay", the card issuer's page in the checkout's web view, the code from the issuer's text
// message typed and accepted, and the summary the shop receives.
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"

QUOR_DEMO_FLOW("31-three-d-secure", "A returning customer passes the card issuer's 3-D Secure check and pays") {
  using namespace quor;
  if (!demo::openThreeDSecureCheckoutAtReview(run)) return false;

  // "Pay": the service asks for 3-D Secure and the checkout posts the challenge to the issuer.
  if (!demo::payAndOpenIssuerPage(run)) return false;
  run.print("3-D Secure: the issuer's page asks for the code it sent to the customer's phone");
  run.expect(run.issuer()->lastRequestTo("/acs").has_value(), "the challenge posted to the issuer");
  demo::passIssuerCheckAndCheckSummary(run, "the default card", "1111");
  return !run.failed();
}
