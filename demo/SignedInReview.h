#pragma once

#include <cstddef>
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

// Signs the customer in on the screens: opens the checkout when it is not open, goes from
// sign-up to sign-in, types the e-mail address and password and waits for review. The review
// screen, or none (the reason printed).
std::shared_ptr<QReviewAndContinueViewController> signInAndShowReview(DemoRun& run, const char* user,
                                                                      const char* password);

// The returning customer's checkout up to the review screen, walked on the screens: the merchant
// pays on the review screen and needs a shipping address (`configure` may change more of the
// payment first); the checkout opens, the customer goes to sign-in and signs in as `user`. The
// review screen, or none (the reason printed).
std::shared_ptr<QReviewAndContinueViewController> openReturningCheckoutAtReview(
    DemoRun& run, const std::function<void(QuorPaymentInfo&)>& configure = {},
    const std::string& user = "returning.customer@example.com");

// The same at a shop that asks for 3-D Secure: the card issuer's server is started beside the
// sandbox (its address printed), and the review screen printed with the default card in front.
std::shared_ptr<QReviewAndContinueViewController> openThreeDSecureCheckoutAtReview(DemoRun& run);

// The review screen on top, once it has settled (none when another screen is on top).
std::shared_ptr<QReviewAndContinueViewController> reviewOnTop(DemoRun& run);

// Brings the address carousel's add tile to the front, taps it and waits for the address screen:
// the screen, or none (the reason printed).
std::shared_ptr<QSigninFlowAddressViewController> openNewAddressScreen(DemoRun& run,
                                                                       QReviewAndContinueViewController& review);

// Taps the review screen's button ("Pay", or "Continue" back to the shop), waits for the
// merchant's answer, prints the shop's screen and checks that the summary names `card` by its
// last four digits.
void payAndCheckSummary(DemoRun& run, const std::string& card, const std::string& lastFour);

// Waits for the merchant's answer after `outcomesBefore` answers, prints the shop's screen and
// checks that it is a summary naming `card` by its last four digits.
void expectPaidWith(DemoRun& run, std::size_t outcomesBefore, const std::string& card, const std::string& lastFour);

// Taps "Pay" on a review screen whose shop asks for 3-D Secure and waits for the card issuer's
// page to load in the checkout; false (the reason printed) when it never came.
bool payAndOpenIssuerPage(DemoRun& run);

// On the issuer's page: types the code the issuer texted to the card holder, submits it and
// checks the merchant's summary as `expectPaidWith` does.
void passIssuerCheckAndCheckSummary(DemoRun& run, const std::string& card, const std::string& lastFour);

}  // namespace quor::demo
