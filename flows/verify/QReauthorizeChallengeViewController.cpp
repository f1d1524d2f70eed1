/*
 * Asks a signed-in customer to answer a challenge again and trades the answer for a new access
 * token. An answer ends in one of four ways: an error stays here, another challenge opens a fresh
 * copy of this screen, new terms open the terms screen, and a pass finishes the re-authorization.
 * The delegate and next controller travel along each path that goes on, so the interrupted action
 * can resume.
 */
#include "flows/verify/QReauthorizeChallengeViewController.h"

#include "flows/signin/QUpdatedTCViewController.h"
#include "flows/verify/QStepupContinuation.h"
#include "platform/base/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "records/QErrorCodes.h"
#include "records/QSessionController.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "ui/QLoadingViewController.h"

namespace quor {

void QReauthorizeChallengeViewController::viewDidLayoutSubviews() {
  QChallengeViewController::viewDidLayoutSubviews();
  adjustFooterView();
}

void QReauthorizeChallengeViewController::restoreOldAccessToken() {
  QTokenManager::sharedInstance()->restoreAccessTokenSnapshot();
}

// Both ways out (this button and cancel()) put the old access token back:
// leaving without a pass must not leave the session on the re-authentication's
// token.
void QReauthorizeChallengeViewController::leftBarButtonAction() {
  // Restored before the pop, so the screen that reappears already works with the old token.
  restoreOldAccessToken();
  // The bottom screen of a stack cannot be popped; with a count of 1 the token is restored and the
  // screen stays.
  if (stackCount() >= 2) navigationController()->popViewControllerAnimated(true);
}

void QReauthorizeChallengeViewController::verifyChallengeAnswer() {
  QUOR_ASSERT_MAIN_THREAD();
  // Must come before the request below, which reads the answers from this screen.
  prepareAnswersForSending();
  std::weak_ptr<QReauthorizeChallengeViewController> weak =
      std::static_pointer_cast<QReauthorizeChallengeViewController>(selfPointer());
  QSignInManager::sharedInstance()->createAccessTokenForGrantTypeChallengeWithInfo(
      challengeInfo(), a1(), a2(),
      [weak](const std::optional<platform::Error> &error, const std::shared_ptr<QChallengeInfo> &challenge,
             bool acceptNewTerms, const std::optional<nlohmann::json> &tncEntryInfo) {
        QLoadingViewController::sharedInstance()->hideSpinner();
        if (auto self = weak.lock()) {
          self->reauthorizationAnswered(error, challenge, acceptNewTerms, tncEntryInfo);
        } else if (!error && !challenge && !acceptNewTerms) {
          QSessionController::sharedInstance()->setRestrictedAccess(false);
        }
      });
}

void QReauthorizeChallengeViewController::reauthorizationAnswered(const std::optional<platform::Error> &error,
                                                                  const std::shared_ptr<QChallengeInfo> &challenge,
                                                                  bool acceptNewTerms,
                                                                  const std::optional<nlohmann::json> &tncEntryInfo) {
  // popSelf can release the stack's reference to this screen; this one keeps it alive until the
  // method returns.
  auto keep = selfPointer();
  if (error) {
    handleError(error);
    return;
  }
  wipeAnswers();
  auto nav = navigationController();
  // Another challenge in place of a token means the answer was not accepted. The replacement takes
  // over the new challenge and the pending continuation, and is marked as a retry.
  if (challenge) {
    handleError(QSignInManager::errorWithCode(kQErrorIdentityCheckFailed));
    auto replacement = std::make_shared<QReauthorizeChallengeViewController>();
    replacement->setChallengeInfo(challenge);
    replacement->setDelegateFunctionActivity(delegateFunctionActivity_);
    replacement->setNextController(nextController());
    replacement->setRetry(true);
    if (nav) nav->pushViewController(replacement, true);
    popSelf();
    return;
  }
  // Tested before the pass below, because unaccepted terms also arrive without an error or a
  // challenge.
  if (acceptNewTerms) {
    auto terms = std::make_shared<QReauthorizeUpdatedTCViewController>(tncEntryInfo);
    terms->setDelegateFunctionActivity(delegateFunctionActivity_);
    terms->setNextController(nextController());
    if (nav) nav->pushViewController(terms, true);
    popSelf();
    return;
  }
  QStepupRoute::finishReAuthorization(
      keep, {QStepupContinuation::Purpose::ReAuthorization, nextController(), delegateFunctionActivity_});
}

}  // namespace quor
