// A returning customer pays: signed in with the wallet, the review screen with their cards and
// addresses, the second card picked on the carousel, "Pay", and the summary the shop receives.
#include <cstdio>
#include <memory>

#include "demo/DemoFlows.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/NavigationController.h"
#include "session/QSDKManager.h"
#include "ui/QNavigationController.h"

QUOR_DEMO_FLOW("30-returning-checkout", "A returning customer picks their second card and pays") {
  using namespace quor;
  auto review = demo::openReturningCheckoutAtReview(run);
  if (!review) return false;
  run.print("review: the cards, last added first, with the default card in front");

  // One tile to the left of the default card is the customer's second card: the finger drags the
  // carousel one pitch (half its width) to the right and rests before it lifts.
  auto carousel = review->paymentCarousel();
  const long second = carousel->currentIndex() - 1;
  platform::UIDriver::DragOptions slow;
  slow.seconds = 0.3;
  slow.rest = 0.2;
  run.expect(run.ui().drag(carousel, carousel->frame().width() / 2, 0, slow), "a drag on the card carousel");
  run.settle();
  run.print("review: the second card in front");
  run.expect(carousel->currentIndex() == second, "the second card in front");

  demo::payAndCheckSummary(run, "the second card", "4444");
  return !run.failed();
}
