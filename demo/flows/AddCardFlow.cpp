// A returning customer adds a new card from the review screen and pays with it: signed in, the
// card carousel's add tile, the card screen (number, expiry, security code, nickname, a billing
// address from the carousel), back on the review screen with the new card in front, "Pay", and
// the summary the shop receives.
#include <memory>

#include "demo/CardForm.h"
#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"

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

  demo::fillCardForm(run, kNewCardNumber, "1230", "123", "Weekend card");

  run.expect(run.ui().tap("continueButton"), "the \"Continue\" button");
  run.expect(run.waitForScreen("QReviewAndContinueViewController"), "back on the review screen");
  run.settle();
  run.print("review: the new card in front");

  demo::payAndCheckSummary(run, "the new card", "1881");
  return !run.failed();
}
