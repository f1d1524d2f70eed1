// A returning customer adds a new card from the review screen and pays with it: signed in, the
// card carousel's add tile, the card screen (number, expiry, security code, nickname, a billing
// address from the carousel), back on the review screen with the new card in front, "Pay", and
// the summary the shop receives.
#include <memory>

#include "core/QuorPaymentSummary.h"
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/Button.h"

namespace {

constexpr const char* kNewCardNumber = "4012888888881881";

}  // namespace

QUOR_DEMO_FLOW("32-add-card", "A returning customer adds a new card from the review screen and pays with it") {
  using namespace quor;
  auto review = demo::openReturningCheckoutAtReview(run);
  if (!review) return false;

  // The add tile follows the last card: bring it to the front and tap it.
  auto carousel = review->paymentCarousel();
  const long addTile = carousel->numberOfItems() - 1;
  carousel->scrollToIndex(addTile, true);
  run.settle();
  run.print("review: the card carousel's add tile in front");
  run.expect(run.ui().tap(carousel->viewForIndex(addTile)), "the add tile");
  run.expect(run.waitForScreen("QPaymentInstrumentViewController"), "the card screen");
  run.print("card screen: an empty form, the billing address from the carousel");

  // The number field has the focus; the field formats the number itself as the keys come.
  run.ui().tap("cardNumberTextField");
  run.ui().type(kNewCardNumber);
  run.settle(0.3);
  run.ui().type("1230");
  run.settle(0.3);
  run.ui().type("123");
  run.settle(0.3);
  run.ui().type("Weekend card");
  run.settle(0.3);
  run.print("card screen: the form complete (the security code shows as dots)");
  auto next = run.ui().findAs<platform::Button>("continueButton");
  run.expect(next && next->isEnabled(), "\"Continue\" enabled for the complete form");

  run.expect(run.ui().tap("continueButton"), "the \"Continue\" button");
  run.expect(run.waitForScreen("QReviewAndContinueViewController"), "back on the review screen");
  run.settle();
  run.print("review: the new card in front");

  run.expect(run.ui().tap("continueButton"), "the \"Pay\" button");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "success",
             "the merchant to receive the payment summary");
  run.print("after the payment: the shop's screen again");
  auto summary = run.merchant().lastSummary();
  run.expect(summary && summary->lastFourDigits == "1881", "the summary to name the new card (ending 1881)");
  return !run.failed();
}
