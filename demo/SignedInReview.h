#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quor {
class QReviewAndContinueViewController;
class QSigninFlowAddressViewController;
class QuorPaymentInfo;
}  // namespace quor

namespace quor::demo {

class DemoRun;

// Signs the customer in through the service (password grant, then the checkout intent with the
// wallet) and pushes the review screen, as the sign-in screen does after a grant without a
// challenge. The review screen, or none (the reason printed) when a step fails.
std::shared_ptr<QReviewAndContinueViewController> signInAndShowReview(DemoRun& run, const char* user,
                                                                      const char* password);

// The returning customer's checkout up to the review screen: the merchant pays on the review
// screen and needs a shipping address (`configure` may change more of the payment first); the
// checkout opens, the first screen is printed, and the customer (`user`) signs in.
std::shared_ptr<QReviewAndContinueViewController> openReturningCheckoutAtReview(
    DemoRun& run, const std::function<void(QuorPaymentInfo&)>& configure = {},
    const char* user = "returning.customer@example.com");

// Brings the address carousel's add tile to the front, taps it and waits for the address screen:
// the screen, or none (the reason printed).
std::shared_ptr<QSigninFlowAddressViewController> openNewAddressScreen(DemoRun& run,
                                                                       QReviewAndContinueViewController& review);

// Taps "Pay" on the review screen, waits for the merchant's answer, prints the shop's screen and
// checks that the summary names `card` by its last four digits.
void payAndCheckSummary(DemoRun& run, const std::string& card, const std::string& lastFour);

}  // namespace quor::demo
