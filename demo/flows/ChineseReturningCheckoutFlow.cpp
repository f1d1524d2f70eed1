// A returning customer in mainland China pays, the checkout in Simplified Chinese: the device
// speaks Chinese in China, the shop prefers zh_CN and the service answers the sign-in with
// "zh-CN". The sign-in screen, the review with the customer's Shanghai address and cards, and
// the payment, each screen checked for lookup keys and untranslated English.
#include <memory>

#include "demo/DemoFlows.h"
#include "demo/DemoLocale.h"
#include "demo/DemoRun.h"
#include "demo/SignedInReview.h"
#include "demo/flows/SignInFlows.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "records/QuorMerchantInfo.h"
#include "ui/QGlobalCTAButton.h"

QUOR_DEMO_FLOW("34-returning-checkout-chinese", "A returning customer in China pays, in Simplified Chinese") {
  using namespace quor;
  demo::applyDemoLocale(run, {"zh-CN", "CN", "zh_CN"});
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  payment->setIsShippingAddressRequired(true);
  demo::SignInSteps steps(run);
  if (!steps.openSignIn()) return false;
  demo::printAndCheckTexts(run, "sign-in, in Chinese");
  if (!steps.signInByPassword("wang.fang@example.com", demo::kDemoPassword)) return false;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return false;
  auto review = demo::reviewOnTop(run);
  if (!run.expect(review != nullptr, "the review screen")) return false;
  demo::printAndCheckTexts(run, "review: the Shanghai address and the customer's cards");
  run.expect(review->continueButton() && review->continueButton()->isEnabled(), "\"付款\" enabled");
  demo::payAndCheckSummary(run, "the default Quor card", "1111");
  return !run.failed();
}
