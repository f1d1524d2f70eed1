#include "demo/SignedInReview.h"

#include <memory>

#include "demo/DemoRun.h"
#include "demo/flows/SignInFlows.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/ScreenDump.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"

namespace quor::demo {

std::shared_ptr<QReviewAndContinueViewController> reviewOnTop(DemoRun& run) {
  if (run.topScreenClass() != "QReviewAndContinueViewController") return nullptr;
  return std::dynamic_pointer_cast<QReviewAndContinueViewController>(platform::ScreenDump::topScreen());
}

std::shared_ptr<QReviewAndContinueViewController> signInAndShowReview(DemoRun& run, const char* user,
                                                                      const char* password) {
  SignInSteps steps(run);
  if (!steps.openSignIn()) return nullptr;
  if (!steps.signInByPassword(user, password)) return nullptr;
  if (!run.waitForScreen("QReviewAndContinueViewController")) return nullptr;
  return reviewOnTop(run);
}

std::shared_ptr<QReviewAndContinueViewController> openReturningCheckoutAtReview(
    DemoRun& run, const std::function<void(QuorPaymentInfo&)>& configure, const std::string& user) {
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  payment->setIsShippingAddressRequired(true);
  if (configure) configure(*payment);
  return signInAndShowReview(run, user.c_str(), kDemoPassword);
}

std::shared_ptr<QSigninFlowAddressViewController> openNewAddressScreen(DemoRun& run,
                                                                       QReviewAndContinueViewController& review) {
  // The add tile is the last one of the address carousel.
  auto carousel = review.addressCarousel();
  const long addTile = carousel->numberOfItems() - 1;
  carousel->scrollToIndex(addTile, false);
  run.settle();
  run.expect(run.ui().tap(carousel->viewForIndex(addTile)), "the address carousel's add tile");
  if (!run.waitForScreen("QSigninFlowAddressViewController")) return nullptr;
  auto screen = std::dynamic_pointer_cast<QSigninFlowAddressViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(screen != nullptr, "the address screen on top")) return nullptr;
  return screen;
}

void payAndCheckSummary(DemoRun& run, const std::string& card, const std::string& lastFour) {
  const auto heard = run.merchant().outcomes().size();
  run.expect(run.ui().tap("continueButton"), "the review screen's button");
  run.waitFor([&] { return run.merchant().outcomes().size() > heard; });
  run.expect(run.merchant().outcomes().size() > heard && run.merchant().outcomes().back() == "success",
             "the merchant to receive the payment summary");
  run.settle();
  run.print("after the payment: the shop's screen again");
  auto summary = run.merchant().lastSummary();
  run.expect(summary && summary->lastFourDigits == lastFour,
             "the summary to name " + card + " (ending " + lastFour + ")");
}

}  // namespace quor::demo
