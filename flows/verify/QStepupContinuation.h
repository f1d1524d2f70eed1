#pragma once

#include <functional>
#include <memory>

namespace quor {

class QViewController;

// Where a passed step-up leads. The step-up options screen hands it down the code path (request,
// entry, resend and new code), so that a code asked for inside the password reset or a
// re-authorisation keeps that flow's purpose instead of ending as a plain step-up sign-in.
struct QStepupContinuation {
  enum class Purpose {
    SignIn,           // a challenged sign-in: updated terms, or the checkout intent and its screens
    PasswordReset,    // the reset by code: `nextController` is the new-password screen
    ReAuthorization,  // a re-authentication: run `pendingAction`, then push `nextController` (if any)
  };
  Purpose purpose = Purpose::SignIn;
  std::shared_ptr<QViewController> nextController;
  std::function<void()> pendingAction;
};

// The routes after a passed step-up, shared by the security-question and code screens.
namespace QStepupRoute {

// The checkout intent is created (busy overlay shown); then `review` when given, else the review
// screen for a customer with a card or the card screen (behind the address screen when a required
// shipping address is missing). A failed intent has shown its error and closed the checkout.
// `from` is held weakly and is the screen that pushes.
void createIntentAndContinue(const std::shared_ptr<QViewController>& from,
                             const std::shared_ptr<QViewController>& review = nullptr);

// Pushes what follows a created intent. With the biometric opt-in still to be offered, the flag
// is cleared and the opt-in is offered once the review screen's push has finished.
void pushAfterIntent(const std::shared_ptr<QViewController>& from, bool hasCards);

// A passed re-authorisation: restricted access ends, the snapshot of the old access token is
// discarded, the pending action runs, the next screen (if any) is pushed and `from` leaves the
// stack.
void finishReAuthorization(const std::shared_ptr<QViewController>& from, const QStepupContinuation& continuation);

}  // namespace QStepupRoute

}  // namespace quor
