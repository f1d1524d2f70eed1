// A returning customer's whole checkout by hand: the sign-in screen typed, the card carousel's
// add tile, a new card typed, back on review with it in front, "Pay", the card issuer's 3-D Secure
// page answered, and the summary the shop receives.
#include <cstdio>
#include <memory>
#include <string>

#include "demo/CardForm.h"
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/ScreenDump.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/SandboxRoutes.h"
#include "services/QSignInManager.h"
#include "flows/review/QCarousel.h"

QUOR_DEMO_FLOW("33-typed-sign-in-new-card-3ds",
               "A returning customer signs in by typing, adds a card from the add tile, passes 3-D Secure and pays") {
  using namespace quor;
  demo::SignInSteps steps(run);
  steps.useSandboxMerchant();
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  payment->setIsShippingAddressRequired(true);
  // The shop asks for 3-D Secure; the card issuer's server runs on https beside the sandbox.
  if (!run.setThreeDSecure(true)) return false;
  // This device has completed a checkout before, so the checkout opens on sign-in.
  QSignInManager::sharedInstance()->showReturningUserSignInPageOnSuccessCheckout();
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  if (!run.waitForScreen("QSignInViewController")) return false;
  run.print("sign-in screen");
  if (!steps.signInByPassword(demo::kDemoCustomer, demo::kDemoPassword)) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  auto review = std::dynamic_pointer_cast<QReviewAndContinueViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(review != nullptr, "the review screen")) return false;
  run.print("review: the customer's cards and addresses");

  // The add tile follows the last card; the customer finds it by what it says.
  auto carousel = review->paymentCarousel();
  carousel->scrollToIndex(carousel->numberOfItems() - 1, true);
  run.settle();
  run.print("review: the card carousel's add tile in front");
  run.expect(run.ui().tap("Add A Card"), "the add tile, found by its words");
  if (!run.waitForScreen("QPaymentInstrumentViewController")) return false;
  run.print("card screen: an empty form");
  demo::fillCardForm(run, "4012888888881881", "1230", "123", "Weekend card");
  run.expect(run.ui().tap("continueButton"), "the card screen's \"Continue\"");
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  run.settle();
  run.print("review: the new card in front");

  if (!demo::payAndOpenIssuerPage(run)) return false;
  run.print("3-D Secure: the issuer's page asks for the code");
  run.issuer()->withState([](nlohmann::json& state) {
    state[sandbox::routes::kThreeDSStateKey]["outcome"] = sandbox::routes::kThreeDSOutcomePass;
  });
  const auto heard = run.merchant().outcomes().size();
  run.expect(run.ui().submitWebForm({{"code", "123456"}}), "the issuer's form");
  demo::expectPaidWith(run, heard, "the new card", "1881");
  auto summary = run.merchant().lastSummary();
  if (summary) std::printf("\nThe shop's summary: card ending %s.\n", summary->lastFourDigits.value_or("").c_str());
  return !run.failed();
}
