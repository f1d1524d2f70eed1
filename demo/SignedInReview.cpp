#include "demo/SignedInReview.h"

#include <cstdio>
#include <memory>

#include "demo/DemoRun.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "records/QuorPaymentSummary.h"
#include "services/QIntentManager.h"
#include "services/QSignInManager.h"
#include "session/QSDKManager.h"
#include "ui/QNavigationController.h"

namespace quor::demo {

std::shared_ptr<QReviewAndContinueViewController> signInAndShowReview(DemoRun& run, const char* user,
                                                                      const char* password) {
  std::printf("\nThe customer signs in as %s (password grant at the sandbox).\n", user);
  bool signedIn = false, answered = false;
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeCredentialsWithUser(
      user, password, [&](const auto& error, const auto&, bool, const auto&) {
        signedIn = !error;
        answered = true;
      });
  run.waitFor([&] { return answered; });
  if (!run.expect(signedIn, "the password grant to succeed")) return nullptr;
  bool intent = false;
  answered = false;
  QIntentManager::sharedInstance()->setIntentWithCompletion([&](const auto&, const auto& error) {
    intent = !error;
    answered = true;
  });
  run.waitFor([&] { return answered; });
  if (!run.expect(intent, "the checkout intent")) return nullptr;
  auto nav = QSDKManager::sharedInstance()->navVC();
  if (!run.expect(nav != nullptr, "the checkout's navigation stack")) return nullptr;
  auto review = std::make_shared<QReviewAndContinueViewController>();
  nav->pushViewController(review, true);
  if (!run.waitForScreen("QReviewAndContinueViewController")) return nullptr;
  return review;
}

std::shared_ptr<QReviewAndContinueViewController> openReturningCheckoutAtReview(
    DemoRun& run, const std::function<void(QuorPaymentInfo&)>& configure, const char* user) {
  auto payment = run.merchant().paymentInfo();
  payment->merchantInfo()->userReviewAction = 2;
  payment->setIsShippingAddressRequired(true);
  if (configure) configure(*payment);
  if (!run.expect(run.openCheckout(), "a checkout screen")) return nullptr;
  run.settle();
  run.print("first screen: " + run.topScreenClass());
  return signInAndShowReview(run, user, "Sandbox1!");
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
  run.expect(run.ui().tap("continueButton"), "the \"Pay\" button");
  run.waitFor([&] { return !run.merchant().outcomes().empty(); });
  run.expect(!run.merchant().outcomes().empty() && run.merchant().outcomes().back() == "success",
             "the merchant to receive the payment summary");
  run.print("after the payment: the shop's screen again");
  auto summary = run.merchant().lastSummary();
  run.expect(summary && summary->lastFourDigits == lastFour,
             "the summary to name " + card + " (ending " + lastFour + ")");
}

}  // namespace quor::demo
