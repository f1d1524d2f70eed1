/*
 * Composes the demo's signed-in checkouts from smaller steps: set up the payment, sign in, reach
 * review, pay, then check what the merchant heard. Functions that lead to a screen return null
 * when it is not reached, so a caller can stop there. Paying compares the merchant's outcome count
 * with one taken earlier, which tells a new answer from older ones. With 3-D Secure the order is
 * openThreeDSecureCheckoutAtReview, payAndOpenIssuerPage, passIssuerCheckAndCheckSummary.
 */
#include "demo/SignedInReview.h"

#include <cstdio>
#include <memory>

#include "demo/DemoRun.h"
#include "demo/Gestures.h"
#include "demo/flows/SignInFlows.h"
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QCarousel.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/review/QThreeDSAuthenticationViewController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/WebView.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorPaymentSummary.h"
#include "sandbox/lib/Sandbox.h"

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
  // Runs after the defaults, so it can override them, and before the sign-in steps open the
  // checkout.
  if (configure) configure(*payment);
  return signInAndShowReview(run, user.c_str(), kDemoPassword);
}

std::shared_ptr<QSigninFlowAddressViewController> openNewAddressScreen(DemoRun& run,
                                                                       QReviewAndContinueViewController& review) {
  // The add tile is the last one of the address carousel.
  auto carousel = review.addressCarousel();
  // With four tiles the index is 3. The carousel is scrolled there and settled before its view is
  // asked for and tapped.
  const long addTile = carousel->numberOfItems() - 1;
  carousel->scrollToIndex(addTile, false);
  run.settle();
  run.expect(run.ui().tap(carousel->viewForIndex(addTile)), "the address carousel's add tile");
  if (!run.waitForScreen("QSigninFlowAddressViewController")) return nullptr;
  auto screen = std::dynamic_pointer_cast<QSigninFlowAddressViewController>(platform::ScreenDump::topScreen());
  if (!run.expect(screen != nullptr, "the address screen on top")) return nullptr;
  return screen;
}

void expectPaidWith(DemoRun& run, std::size_t outcomesBefore, const std::string& card, const std::string& lastFour) {
  run.waitFor([&] { return run.merchant().outcomes().size() > outcomesBefore; });
  // The result of the wait above is not used; the same condition is tested again here, so a
  // timeout is reported as a failed expectation. The size test comes first: with no outcomes at
  // all, 0 > 0 is false and back() is not called on an empty list.
  run.expect(run.merchant().outcomes().size() > outcomesBefore && run.merchant().outcomes().back() == "success",
             "the merchant to receive the payment summary");
  run.settle();
  run.print("after the payment: the shop's screen again");
  auto summary = run.merchant().lastSummary();
  run.expect(summary && summary->lastFourDigits == lastFour,
             "the summary to name " + card + " (ending " + lastFour + ")");
}

void payAndCheckSummary(DemoRun& run, const std::string& card, const std::string& lastFour) {
  // Counted before the tap, so an answer that comes quickly still counts as new: with 1 heard
  // before, the wait ends at 2.
  const auto heard = run.merchant().outcomes().size();
  run.expect(run.ui().tap("continueButton"), "the review screen's button");
  expectPaidWith(run, heard, card, lastFour);
}

std::shared_ptr<QReviewAndContinueViewController> openThreeDSecureCheckoutAtReview(DemoRun& run) {
  // Has to succeed first, as the next line uses issuer() without a null check.
  if (!run.setThreeDSecure(true)) return nullptr;
  std::printf("\nThe card issuer's server runs on %s.\n", run.issuer()->baseURL().c_str());
  auto review = openReturningCheckoutAtReview(run);
  if (review) run.print("review: the default card in front");
  return review;
}

bool payAndOpenIssuerPage(DemoRun& run) {
  run.expect(run.ui().tap("continueButton"), "the \"Pay\" button");
  if (!run.waitForScreen("QThreeDSAuthenticationViewController")) return false;
  auto check = std::dynamic_pointer_cast<QThreeDSAuthenticationViewController>(platform::ScreenDump::topScreen());
  auto web = check ? check->authenticationWebView() : nullptr;
  // A web view that has not begun loading is not loading either, so a request is required too. If
  // the cast gave no screen, `web` is null, the condition stays false and the expectation reports
  // it.
  if (!run.expect(run.waitFor([&] { return web && !web->isLoading() && web->request(); }), "the issuer's page"))
    return false;
  run.settle();
  return true;
}

void passIssuerCheckAndCheckSummary(DemoRun& run, const std::string& card, const std::string& lastFour) {
  // Taken before "Submit", the step that lets the payment finish.
  const auto heard = run.merchant().outcomes().size();
  const std::string code = run.lastCodeSentTo("the card holder's phone");
  run.say("The customer types the code from the text message and submits it.");
  // The tap must come first: it puts the typing into the code field, and && skips the typing when
  // the field was not found.
  run.expect(tapShown(run, "code").done && typeText(run, code).done, "the page's code field");
  run.print("the code typed into the issuer's page");
  run.expect(tapShown(run, "Submit").done, "the issuer's \"Submit\"");
  expectPaidWith(run, heard, card, lastFour);
}

}  // namespace quor::demo
