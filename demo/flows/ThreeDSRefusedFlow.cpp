// A returning customer pays at a shop that asks for 3-D Secure, and the card issuer refuses the
// default card (the sandbox issuer refuses the code 000000): the checkout says so, marks the card
// as not available, and the customer pays with the other card after passing its issuer's check.
#include <string>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/SignedInReview.h"

namespace {

constexpr const char* kRefusingCode = "000000";

}  // namespace

QUOR_DEMO_FLOW("35-three-d-secure-refused", "The card issuer refuses 3-D Secure; the customer pays with another card") {
  using namespace quor;
  if (!demo::openThreeDSecureCheckoutAtReview(run)) return false;

  if (!demo::payAndOpenIssuerPage(run)) return false;
  run.print("3-D Secure: the issuer's page for the default card");
  run.say("The code the customer types is one the issuer refuses.");
  run.expect(demo::tapShown(run, "code").done && demo::typeText(run, kRefusingCode).done, "the page's code field");
  run.expect(demo::tapShown(run, "Submit").done, "the issuer's \"Submit\"");
  if (!run.expect(run.waitFor([&] { return run.screen().find("unable to authenticate") != std::string::npos; }),
                  "the alert that the issuer could not authenticate the card"))
    return false;
  run.print("back on review: the issuer refused, the card is not available, another card is asked for");
  run.expect(run.merchant().outcomes().empty(), "no ending for the merchant yet");
  run.expect(demo::tapShown(run, "OK").done, "the alert's \"OK\"");

  run.expect(demo::scrollShown(run, "right", "Everyday").done, "the card tiles");
  run.settle();
  run.print("the other card in front");
  if (!demo::payAndOpenIssuerPage(run)) return false;
  run.print("3-D Secure: the issuer's page for the other card");
  demo::passIssuerCheckAndCheckSummary(run, "the other card", "4444");
  return !run.failed();
}
