// A returning customer in mainland China pays, the checkout in Simplified Chinese: the device
// speaks Chinese in China, the shop prefers zh_CN and the service answers the sign-in with
// "zh-CN". The first screen, the review with the customer's Shanghai address and cards, and the
// payment, each screen checked for lookup keys and untranslated English.
#include <memory>

#include "demo/DemoFlows.h"
#include "demo/DemoLocale.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "ui/QGlobalCTAButton.h"

QUOR_DEMO_FLOW("31-returning-checkout-chinese", "A returning customer in China pays, in Simplified Chinese") {
  using namespace quor;
  demo::applyDemoLocale(run, {"zh-CN", "CN", "zh_CN"});
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  payment->setIsShippingAddressRequired(true);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return false;
  run.settle();
  demo::printAndCheckTexts(run, "first screen, in Chinese: " + run.topScreenClass());

  auto review = demo::signInAndShowReview(run, "wang.fang@example.com", "Sandbox1!");
  if (!review) return false;
  demo::printAndCheckTexts(run, "review: the Shanghai address and the customer's cards");
  run.expect(review->continueButton() && review->continueButton()->isEnabled(), "\"付款\" enabled");
  demo::payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
