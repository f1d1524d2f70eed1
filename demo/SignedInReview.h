#pragma once

#include <memory>

namespace quor {
class QReviewAndContinueViewController;
}

namespace quor::demo {

class DemoRun;

// Signs the customer in through the service (password grant, then the checkout intent with the
// wallet) and pushes the review screen, as the sign-in screen does after a grant without a
// challenge. The review screen, or none (the reason printed) when a step fails.
std::shared_ptr<QReviewAndContinueViewController> signInAndShowReview(DemoRun& run, const char* user,
                                                                      const char* password);

}  // namespace quor::demo
