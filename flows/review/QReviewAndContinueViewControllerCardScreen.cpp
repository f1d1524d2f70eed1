// The review screen's way to the card screen for a new card: behind the password prompt while the
// session is restricted; after a 3-D Secure refusal straight away, with the card screen's alert.
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/NavigationController.h"

namespace quor {

namespace {

std::shared_ptr<QPaymentInstrumentViewController> newCardScreen(const std::shared_ptr<QViewController>& review) {
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  card->setIsEditPaymentInstrumentFlow(false);
  card->setPreviousController(review);
  card->setCurrentUserFlow(QPaymentInstrumentViewController::kFromReviewFlow);
  return card;
}

}  // namespace

void QReviewAndContinueViewController::launchAddPaymentView() {
  openBehindReauthorisation(newCardScreen(selfPointer()));
}

void QReviewAndContinueViewController::launchAddPaymentViewFor3DSFailedScenario() {
  auto nav = navigationController();
  if (!nav) return;
  auto card = newCardScreen(selfPointer());
  nav->pushViewController(card, true);
  std::weak_ptr<QPaymentInstrumentViewController> weak = card;
  platform::DispatchQueue::main().after(0.3, [weak] {
    if (auto screen = weak.lock()) screen->showNoCardAcceptedByMerchantAlertFor3DSFailedScenario();
  });
}

}  // namespace quor
