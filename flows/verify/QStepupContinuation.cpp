/*
 * Picks and pushes the screens that follow a passed step-up check. createIntentAndContinue waits
 * for the checkout intent and, unless it was given a review screen, passes the card result to
 * pushAfterIntent, which chooses between the review, card and address screens.
 * finishReAuthorization is a separate route that asks for no intent. The shared session, data
 * model and address manager supply the facts for these choices, so they must be up to date before
 * a route starts.
 */
#include "flows/verify/QStepupContinuation.h"

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QBaseSignInViewController.h"
#include "platform/ui/NavigationController.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "ui/QViewController.h"

namespace quor::QStepupRoute {

void createIntentAndContinue(const std::shared_ptr<QViewController>& from,
                             const std::shared_ptr<QViewController>& review) {
  std::weak_ptr<QViewController> weak = from;
  QBaseSignInViewController::createIntentOnSuccessSignIn(
      [weak, review](bool success, bool hasCards) {
        if (!success) return;  // the intent creation showed its error and closed the checkout
        auto self = weak.lock();
        if (!self) return;
        // A given review screen takes precedence over hasCards: the card and address checks and
        // the biometric offer in pushAfterIntent are all skipped.
        if (review) {
          if (auto nav = self->navigationController()) nav->pushViewController(review, true);
          return;
        }
        pushAfterIntent(self, hasCards);
      },
      true);
}

void pushAfterIntent(const std::shared_ptr<QViewController>& from, bool hasCards) {
  auto nav = from ? from->navigationController() : nullptr;
  if (!nav) return;
  if (hasCards) {
    auto review = std::make_shared<QReviewAndContinueViewController>();
    auto sdk = QSessionController::sharedInstance();
    if (!sdk->shouldShowTouchIdPrompt()) {
      nav->pushViewController(review, true);
      return;
    }
    // Cleared before the push and before the device check, so the offer is not repeated on a later
    // pass, even on a device without Touch ID.
    sdk->setShouldShowTouchIdPrompt(false);
    std::weak_ptr<QViewController> weak = from;
    nav->pushViewController(review, true, [weak] {
      auto self = weak.lock();
      if (self && QSignInManager::doesDeviceSupportTouchID()) {
        QSessionController::sharedInstance()->showTouchIDAlert(self, nullptr);
      }
    });
    return;
  }
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  card->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  // Without payment info the address does not count as missing. A required address with an empty
  // list gives true; one stored address gives false and leads straight to the card screen.
  const bool addressMissing =
      payment && payment->isShippingAddressRequired() && QAddressManager::sharedInstance()->shippingAddresses().empty();
  if (!addressMissing) {
    nav->pushViewController(card, true);
    return;
  }
  // Stays null when nothing was typed or the cast fails; the address screen is then built with
  // null.
  std::shared_ptr<QAddress> entered;
  if (auto typed = QDataModel::sharedInstance()->enteredUserInfo()) {
    entered = std::dynamic_pointer_cast<QAddress>(typed->shippingAddress);
  }
  auto address = std::make_shared<QSignupFlowAddressViewController>(
      false, entered, QSessionController::sharedInstance()->acceptedShippingLocales(),
      QLocaleManager::sharedInstance()->sdkLocale());
  address->setCurrentUserFlow(QPaymentInstrumentViewController::kSignedInWithoutCardFlow);
  address->setAfterFreshIdentityLookup(false);
  // The card screen is not pushed here; the address screen carries it as its next controller.
  address->setNextController(card);
  nav->pushViewController(address, true);
}

void finishReAuthorization(const std::shared_ptr<QViewController>& from, const QStepupContinuation& continuation) {
  QSessionController::sharedInstance()->setRestrictedAccess(false);
  QTokenManager::sharedInstance()->discardAccessTokenSnapshot();
  // Runs after the access changes above, and even when `from` is null. The test matters because
  // calling an empty std::function throws.
  if (continuation.pendingAction) continuation.pendingAction();
  if (!from) return;
  if (continuation.nextController) {
    if (auto nav = from->navigationController()) nav->pushViewController(continuation.nextController, true);
  }
  // Comes last because the navigation controller for the push is reached through `from`.
  from->popSelf();
}

}  // namespace quor::QStepupRoute
