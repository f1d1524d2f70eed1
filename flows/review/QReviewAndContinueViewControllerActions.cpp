// The review screen's card and address actions: the edit sheets, the deletions, the combination
// card's credit-or-debit choice, and the password prompt in front of each while the session was
// opened with the stored refresh token (restricted access).
#include "flows/review/QCarousel.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentCardFormatter.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QReauthorizeSignInViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/QAddress.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QDataModel.h"
#include "records/QPaymentInstrument.h"
#include "records/QSessionController.h"
#include "records/QuorCheckoutButtonDelegate.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/ArrayReversal.h"
#include "text/QLocalizedString.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// Turns a tap on a card or address tile into a sheet, then into an edit screen, a confirmation
// question or a service request. Edit screens pass through openBehindReauthorisation, while
// deletions and the credit-or-debit choice pass through performBehindReauthorisation as stored
// actions. Closures that wait for the customer hold the screen weakly; once a deletion or update
// is under way it is held strongly, because the answer rewrites the tile lists. After a successful
// deletion the reversed list is rebuilt from its manager first, and only then is the carousel
// scrolled to the selection.
constexpr double kDeleteAddressDelay = 0.1;
constexpr unsigned kArrowUp = 1;

// A busy overlay of the deletion's own (not the shared, counted one), over the window.
std::shared_ptr<QLoadingViewController> privateOverlay() {
  auto overlay = std::make_shared<QLoadingViewController>();
  overlay->positionView();
  // With no key window the overlay is returned unattached, and the deletion goes ahead without a
  // busy display.
  if (auto window = platform::Application::sharedApplication().keyWindow()) window->addSubview(overlay->view());
  return overlay;
}

}  // namespace

// ---------------------------------------------------------------- the password in front

void QReviewAndContinueViewController::openBehindReauthorisation(const std::shared_ptr<QViewController>& target) {
  auto nav = navigationController();
  // Without a navigation controller the request is dropped, as neither the prompt nor the target
  // could be shown.
  if (!nav || !target) return;
  if (!QSessionController::sharedInstance()->restrictedAccess()) {
    nav->pushViewController(target, true);
    return;
  }
  auto prompt = std::make_shared<QReauthorizeSignInViewController>();
  // The prompt receives the finished target screen, so callers must configure it fully before
  // calling; in the unrestricted case above it is pushed at once.
  prompt->setNextController(target);
  nav->pushViewController(prompt, true);
}

// Runs the action synchronously when access is unrestricted, otherwise leaves it with the password
// prompt. The action may therefore run much later or not at all, so callers capture the screen
// weakly and read the current selection inside the action. A navigation controller is needed only
// for the prompt; without one the action is dropped.
void QReviewAndContinueViewController::performBehindReauthorisation(std::function<void()> action) {
  if (!QSessionController::sharedInstance()->restrictedAccess()) {
    action();
    return;
  }
  auto nav = navigationController();
  if (!nav) return;
  auto prompt = std::make_shared<QReauthorizeSignInViewController>();
  prompt->setPreviousController(selfPointer());
  prompt->setDelegateFunctionActivity(std::move(action));
  nav->pushViewController(prompt, true);
}

// ---------------------------------------------------------------- sheets

void QReviewAndContinueViewController::showEditCardActionSheet(const std::shared_ptr<platform::View>& anchor) {
  auto sheet = platform::AlertController::alertControllerWithTitle(std::nullopt, std::nullopt,
                                                                   platform::AlertControllerStyle::ActionSheet);
  // The handlers are stored in the sheet, so they hold the screen weakly and do nothing once it is
  // gone.
  std::weak_ptr<QReviewAndContinueViewController> weak = self();
  sheet->addAction(platform::AlertAction::actionWithTitle(localized("Delete this card"),
                                                          platform::AlertActionStyle::Destructive, [weak](auto&) {
                                                            if (auto me = weak.lock())
                                                              me->showDeleteCardConfirmationAlert();
                                                          }));
  sheet->addAction(platform::AlertAction::actionWithTitle(localized("Edit this card"),
                                                          platform::AlertActionStyle::Default, [weak](auto&) {
                                                            if (auto me = weak.lock()) me->launchEditPaymentView();
                                                          }));
  // The Cancel button is added in presentActionSheet, so it is not added here.
  presentActionSheet(sheet, anchor);
}

void QReviewAndContinueViewController::showEditAddressActionSheet(const std::shared_ptr<platform::View>& anchor) {
  auto sheet = platform::AlertController::alertControllerWithTitle(std::nullopt, std::nullopt,
                                                                   platform::AlertControllerStyle::ActionSheet);
  std::weak_ptr<QReviewAndContinueViewController> weak = self();
  sheet->addAction(platform::AlertAction::actionWithTitle(localized("Delete this shipping address"),
                                                          platform::AlertActionStyle::Destructive, [weak](auto&) {
                                                            // Deletion takes a further question, whereas editing
                                                            // goes straight to its screen.
                                                            if (auto me = weak.lock())
                                                              me->showDeleteShippingConfirmationAlert();
                                                          }));
  sheet->addAction(platform::AlertAction::actionWithTitle(localized("Edit this address"),
                                                          platform::AlertActionStyle::Default, [weak](auto&) {
                                                            if (auto me = weak.lock()) me->launchEditAddressView();
                                                          }));
  presentActionSheet(sheet, anchor);
}

void QReviewAndContinueViewController::showComboCardActionSheet() {
  auto card = paymentManager_->selectedPaymentInstrument();
  std::string debitTitle;
  // The second choice is named after the card's option: 1 gives the debit title, 2 the prepaid
  // one. The title is display only.
  if (card && card->comboCardOption == 1) debitTitle = localized("Orbelin (Debit)");
  if (card && card->comboCardOption == 2) debitTitle = localized("Prepaid");
  auto sheet = platform::AlertController::alertControllerWithTitle(std::nullopt, std::nullopt,
                                                                   platform::AlertControllerStyle::ActionSheet);
  std::weak_ptr<QReviewAndContinueViewController> weak = self();
  sheet->addAction(
      platform::AlertAction::actionWithTitle(localized("Credit"), platform::AlertActionStyle::Default, [weak](auto&) {
        if (auto me = weak.lock()) me->handleComboCardSelectionToType("CREDIT");
      }));
  // Whichever title is shown, this choice is passed on as "DEBIT"; handleComboCardSelectionToType
  // knows just the two outcomes, "CREDIT" and everything else.
  sheet->addAction(
      platform::AlertAction::actionWithTitle(debitTitle, platform::AlertActionStyle::Default, [weak](auto&) {
        if (auto me = weak.lock()) me->handleComboCardSelectionToType("DEBIT");
      }));
  // No tile is handed over: the tile the card carousel shows, else the screen's view.
  std::shared_ptr<platform::View> anchor =
      paymentCarousel_ ? paymentCarousel_->viewForIndex(paymentCarousel_->currentIndex()) : nullptr;
  presentActionSheet(sheet, anchor ? anchor : view());
}

// Finishes every sheet of this screen: adds Cancel after the caller's own actions and, on an iPad,
// ties the popover to the tapped tile.
void QReviewAndContinueViewController::presentActionSheet(const std::shared_ptr<platform::AlertController>& sheet,
                                                          const std::shared_ptr<platform::View>& anchor) {
  sheet->addAction(platform::AlertAction::actionWithTitle(localized("Cancel"), platform::AlertActionStyle::Cancel));
  if (QSessionController::isIPad() && anchor) {
    auto& popover = sheet->popoverPresentationController();
    popover.sourceView = anchor;
    // With the arrow allowed to point up only, the popover sits below the tile.
    popover.permittedArrowDirections = kArrowUp;
    // The width is the screen view's horizontal centre, the height the tile's. For a view 768 wide
    // starting at 0 and a tile 150 high this gives {0, 0, 384, 150}.
    popover.sourceRect = {0, 0, view()->center().x, anchor->bounds().height()};
  }
  presentViewController(sheet, true, nullptr);
}

// Only asks the question. The deletion itself is in launchDeletePaymentView, and the alert carries
// its own tag so that its answer can be told from the address question's.
void QReviewAndContinueViewController::showDeleteCardConfirmationAlert() {
  showAlert(kDeleteCardAlertTag, localized("Are you sure you want to delete this card?"), localized("No"),
            {localized("Yes")});
}

void QReviewAndContinueViewController::showDeleteShippingConfirmationAlert() {
  showAlert(kDeleteAddressAlertTag, localized("Are you sure you want to delete this address?"), localized("No"),
            {localized("Yes")});
}

// ---------------------------------------------------------------- cards

void QReviewAndContinueViewController::launchEditPaymentView() {
  sendZNTButtonClick("edit_card");
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  card->setIsEditPaymentInstrumentFlow(true);
  // Both settings have to be in place before the next call, which may push the screen immediately.
  card->setPreviousController(selfPointer());
  openBehindReauthorisation(card);
}

void QReviewAndContinueViewController::launchDeletePaymentView() {
  sendZNTButtonClick("delete_card");
  std::weak_ptr<QReviewAndContinueViewController> weak = self();
  // The card is the one selected when the action runs, not when it was asked for.
  performBehindReauthorisation([weak] {
    if (auto me = weak.lock()) me->deletePI(me->paymentManager_->selectedPaymentInstrument());
  });
  // Sent as soon as deletion is asked for, possibly with the password prompt still open;
  // "delete_card_successful" is the event that reports a finished deletion.
  sendZNTScreenLoad("delete_card");
}

// Deletes the card through the manager, then rebuilds the list, the carousel position and the
// checkout button's picture from what is left. A null card, as when nothing is selected, ends it
// before any overlay appears.
void QReviewAndContinueViewController::deletePI(const std::shared_ptr<QPaymentInstrument>& card) {
  if (!card) return;
  auto overlay = privateOverlay();
  const auto& cards = paymentManager_->paymentInstruments();
  // Worked out before the request, since it asks about the manager's list as it stands with the
  // card still in it. The order is the manager's, not the reversed one on screen, and an empty
  // list counts as first.
  const bool wasFirst = cards.empty() || cards.front() == card;
  // Holds the screen until the answer has been handled, because the callback uses its lists and
  // carousels.
  auto keep = self();
  paymentManager_->deletePaymentInstrument(card->paymentInstrumentId, [keep, overlay, wasFirst](const auto& error) {
    // Comes before the error check so that the overlay goes away on failure as well.
    overlay->view()->removeFromSuperview();
    if (error) {
      keep->handleError(error);
      return;
    }
    keep->paymentListArray_ = ArrayReversal::reversedArray(keep->paymentManager_->paymentInstruments());
    // With shipping, the addresses do not depend on the card, so the card carousel alone is
    // reloaded. Without it, the address tile shows the selected card's billing address and both
    // carousels go through refreshCarousels.
    if (keep->shippingRequired()) {
      if (keep->paymentCarousel_) keep->paymentCarousel_->reloadData();
      if (keep->paymentListArray_.empty()) {
        // Has to be cleared by hand: with no selection and no cards, scrollToSelectedPayment does
        // nothing, and the flag of the deleted card would stay true.
        keep->validItemInPICarousel_ = false;
        keep->setContinueEnabled(false);
        keep->showNoCardAlert();
      }
    } else {
      keep->refreshCarousels();
    }
    keep->sendZNTScreenLoad("delete_card_successful");
    // Must follow the rebuilding of paymentListArray_, in which it looks up the selected card.
    keep->scrollToSelectedPayment();
    auto sdk = QSessionController::sharedInstance();
    // A button type other than 0 takes the express update whatever card was deleted. For type 0,
    // deleting the first card resets the picture, and deleting another one fetches it anew.
    if (sdk->quorButtonType() != 0) {
      QCheckoutButtonPictures::updateExpressCheckoutButton();
    } else if (wasFirst) {
      if (auto button = sdk->checkoutButtonDelegate().lock()) button->resetCheckoutButtonImage();
    } else {
      QCheckoutButtonPictures::fetchDynamicCheckoutButton();
    }
  });
}

// Applies the choice to the selected card before the service has agreed, and remembers the earlier
// type for a refusal. From "CREDIT" to "DEBIT", the manager is asked for "Debit", the card reads
// "DEBIT" at once, and an error puts "CREDIT" back.
void QReviewAndContinueViewController::handleComboCardSelectionToType(const std::string& type) {
  std::weak_ptr<QReviewAndContinueViewController> weak = self();
  performBehindReauthorisation([weak, type] {
    auto me = weak.lock();
    if (!me) return;
    auto card = me->paymentManager_->selectedPaymentInstrument();
    if (!card) return;
    // An equal type is skipped only if a choice was already made. A card that reads "CREDIT" with
    // isComboCardSet false is still sent, since a combination card without a set choice keeps the
    // continue button disabled.
    if (card->isComboCardSet && card->cardType == type) return;
    const auto earlierType = card->cardType;
    card->comboProcessMethodChanged = true;
    me->paymentManager_->setRequestedCardTypeForComboCard(std::string(type == "CREDIT" ? "Credit" : "Debit"));
    card->cardType = type;
    me->changeComboCardSelection(card, earlierType);
  });
}

// For callers that have not touched cardType yet. Once it has been overwritten, use the other
// overload with the saved value, or a failure would restore the new type instead of the earlier
// one.
void QReviewAndContinueViewController::changeComboCardSelection(const std::shared_ptr<QPaymentInstrument>& card) {
  changeComboCardSelection(card, card ? card->cardType : std::nullopt);
}

void QReviewAndContinueViewController::changeComboCardSelection(const std::shared_ptr<QPaymentInstrument>& card,
                                                                const std::optional<std::string>& earlierType) {
  QLoadingViewController::sharedInstance()->showSpinner();
  auto keep = self();
  const auto billingId = card->billingAddress ? card->billingAddress->addressID : std::nullopt;
  paymentManager_->updatePaymentInstrument(card, billingId, [keep, card, earlierType](const auto& error, const auto&) {
    QLoadingViewController::sharedInstance()->hideSpinner();
    if (error) {
      // The service kept the earlier choice: so does the device, and the customer may choose
      // again (the manager has dropped the change itself).
      card->cardType = earlierType;
      keep->handleError(error);
      return;
    }
    keep->sendZNTScreenLoad("edit_card");
    // Read again after the update, so that the list holds the manager's present object; indexOf
    // compares pointers and would not find a replaced one.
    auto selected = keep->paymentManager_->selectedPaymentInstrument();
    const std::int64_t index = keep->paymentCarousel_ ? keep->paymentCarousel_->currentIndex() : -1;
    // An index equal to the list size is the add tile, which has no entry to replace.
    if (!selected || index < 0 || index >= static_cast<std::int64_t>(keep->paymentListArray_.size())) return;
    keep->paymentListArray_[static_cast<std::size_t>(index)] = selected;
    std::weak_ptr<QReviewAndContinueViewController> weak = keep;
    platform::DispatchQueue::main().async([weak, index, selected] {
      auto me = weak.lock();
      if (!me || !me->paymentCarousel_) return;
      auto item = me->paymentCarousel_->viewForIndex(index);
      // The card tile is the first subview of the item the carousel returns. If it is not there,
      // formatting is skipped but the validity flag and the button are still brought up to date.
      auto tile = item && !item->subviews().empty()
                      ? std::dynamic_pointer_cast<QCarouselPIView>(item->subviews().front())
                      : nullptr;
      if (tile) QPaymentCardFormatter::formatCarouselPaymentInstrumentView(tile, selected);
      me->updateValidItemInPICarouselStatus();
      me->updateContinueButton();
    });
  });
}

// ---------------------------------------------------------------- addresses

void QReviewAndContinueViewController::launchDeleteAddressView() {
  // The selected address is read when the action runs, so a choice made before the password is
  // accepted counts.
  std::weak_ptr<QReviewAndContinueViewController> weak = self();
  performBehindReauthorisation([weak] {
    if (auto me = weak.lock()) me->deleteAddress(me->addressManager_->selectedShippingAddress());
  });
}

// Waits 0.1 seconds and one more turn of the main queue before showing the overlay and sending the
// request. The address is captured at the call, so a scroll during the wait does not change which
// one is deleted.
void QReviewAndContinueViewController::deleteAddress(const std::shared_ptr<QAddress>& address) {
  if (!address) return;
  auto keep = self();
  platform::DispatchQueue::main().after(kDeleteAddressDelay, [keep, address] {
    platform::DispatchQueue::main().async([keep, address] {
      auto overlay = privateOverlay();
      keep->addressManager_->deleteShippingAddress(address, [keep, overlay](const auto& error) {
        overlay->view()->removeFromSuperview();
        if (error) {
          keep->handleError(error);
          return;
        }
        // The list comes first, then the reload that reads it, then the scroll;
        // scrollToSelectedAddress also handles a list that is now empty.
        keep->addressListArray_ = ArrayReversal::reversedArray(keep->addressManager_->shippingAddresses());
        if (keep->addressCarousel_) keep->addressCarousel_->reloadData();
        keep->scrollToSelectedAddress();
        keep->sendZNTScreenLoad("delete_address_successful");
      });
    });
  });
}

}  // namespace quor
