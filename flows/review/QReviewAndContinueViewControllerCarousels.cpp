// The review screen's two carousels: their data, start positions, the selection they make in the
// card and address managers, and the rules that enable the continue button.
#include <algorithm>

#include "flows/review/QAddressCardFormatter.h"
#include "flows/review/QCarouselAddressView.h"
#include "flows/review/QCarouselPIView.h"
#include "flows/review/QPaymentCardFormatter.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "platform/ui/Button.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QPaymentInstrument.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "services/QAddressManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/ArrayReversal.h"
#include "text/ObjectsUpperCase.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

// Keeps two reversed lists of tiles in step with the card and address managers and derives from
// them whether the customer may continue. populateCarouselData refreshes the lists, the carousels
// read them through the data source methods, and each scroll arrives in carouselDidScrollToIndex,
// which stores the selection, sets a validity flag and updates the button. Without a shipping
// requirement the address list holds the selected card's billing address instead, so a change of
// card also rebuilds the address carousel. The lists must be current before a reload, and the
// reload must come before a scroll.
constexpr double kTileWidth = 140;

// Matches the whole name with case, so "QUOR" gives "qu" but "Quor" gives an empty code, as do an
// absent and an unlisted brand. Callers treat the empty code as not accepted.
std::string brandCode(const std::optional<std::string>& brand) {
  static const std::pair<const char*, const char*> codes[] = {{"QUOR", "qu"},     {"MASTERCARD", "mc"}, {"AMEX", "am"},
                                                              {"DISCOVER", "di"}, {"ORBELIN", "qe"},    {"ELO", "el"}};
  for (const auto& [name, code] : codes) {
    if (brand == std::optional<std::string>(name)) return code;
  }
  return "";
}

// Finds the very same object, not an equal one: a second object with the same identifier gives -1.
// The lists must therefore hold the managers' current objects.
template <typename T>
long indexOf(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item) {
  auto it = std::find(list.begin(), list.end(), item);
  return it == list.end() ? -1 : static_cast<long>(it - list.begin());
}

}  // namespace

void QReviewAndContinueViewController::setupCarousel() {
  // Fills both lists before the carousels get their data source, which answers from them.
  populateCarouselData();
  const double width = QSessionController::sdkWindowWidth();
  auto me = std::static_pointer_cast<QReviewAndContinueViewController>(shared_from_this());

  paymentCarousel_ = std::make_shared<QCarousel>(platform::Rect{0, 0, width, kCardCarouselHeight});
  if (auto host = paymentView_.lock()) host->addSubview(paymentCarousel_);
  paymentCarousel_->setBounces(false);
  paymentCarousel_->setShouldShowAddCard(true);
  paymentCarousel_->setAddTileLabel(localized("Add A Card"));
  paymentCarousel_->setDataSource(me);
  paymentCarousel_->setDelegate(me);
  if (shipToLabel_) shipToLabel_->setHidden(false);

  addressCarousel_ = std::make_shared<QCarousel>(platform::Rect{0, 0, width, kAddressCarouselHeight});
  if (auto host = addressView_.lock()) host->addSubview(addressCarousel_);
  addressCarousel_->setBounces(false);
  // Without shipping this carousel only displays a billing address, so there is nothing to add.
  addressCarousel_->setShouldShowAddCard(shippingRequired());
  addressCarousel_->setAddTileLabel(localized("Add Shipping Address"));
  addressCarousel_->setDataSource(me);
  addressCarousel_->setDelegate(me);
  // No shipping address is needed then, so the flag starts out true.
  if (!shippingRequired()) validItemInAddressCarousel_ = true;
}

// Refreshes both lists from the managers and returns whether the tiles have to be reloaded. It may
// also raise the no-card alert, so calling it is not a mere check.
bool QReviewAndContinueViewController::populateCarouselData() {
  // Has to be asked first: it compares the managers' addresses with addressListArray_, which is
  // overwritten further down.
  bool reload = shouldReloadShippingCarousel();
  auto cards = ArrayReversal::reversedArray(paymentManager_->paymentInstruments());
  if (cards.size() != paymentListArray_.size()) {
    paymentListArray_ = cards;
    reload = true;
  } else {
    // With equal counts the cards are compared place by place; a different identifier or a visible
    // change calls for a reload.
    bool changed = false;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      if (cards[i]->paymentInstrumentId != paymentListArray_[i]->paymentInstrumentId) {
        changed = true;
        break;
      }
      auto old = paymentListArray_[i];
      // The new object is taken over even if it looks the same, because indexOf finds the selected
      // card by pointer. The old one is kept just long enough for the comparison.
      paymentListArray_[i] = cards[i];
      if (cards[i]->visibleCardInfoChangedFrom(*old)) changed = true;
    }
    if (changed) {
      // The loop may have stopped early at a different identifier, leaving later places old, so
      // the whole list is replaced.
      paymentListArray_ = cards;
      reload = true;
    }
  }

  if (!shippingRequired()) {
    auto selected = paymentManager_->selectedPaymentInstrument();
    if (!selected) {
      // With no card selected there is no billing address to show either.
      addressListArray_.clear();
      showNoCardAlert();
    } else {
      addressListArray_ = {selected->billingAddress};
    }
  } else {
    addressListArray_ = ArrayReversal::reversedArray(addressManager_->shippingAddresses());
    if (paymentListArray_.empty()) showNoCardAlert();
  }
  return reload;
}

// Compares contents place by place, so the same addresses in another order count as changed, and
// so does a null entry on either side.
bool QReviewAndContinueViewController::shouldReloadShippingCarousel() const {
  const auto& shipping = addressManager_->shippingAddresses();
  if (addressListArray_.size() != shipping.size()) return true;
  auto reversed = ArrayReversal::reversedArray(shipping);
  for (std::size_t i = 0; i < reversed.size(); ++i) {
    if (!addressListArray_[i] || !reversed[i] || !addressListArray_[i]->isEqualTo(*reversed[i])) return true;
  }
  return false;
}

// Does nothing visible when the data is unchanged, leaving the scroll positions alone. Needs
// setupCarousel to have run, as it uses both carousels directly. The card comes before the address
// because, without shipping, the card decides which address is shown.
void QReviewAndContinueViewController::refreshCarousels() {
  if (!populateCarouselData()) return;
  paymentCarousel_->reloadData();
  addressCarousel_->reloadData();
  scrollToSelectedPayment();
  scrollToSelectedAddress();
}

// An index outside the list, such as the add tile's, leaves the view as it is.
void QReviewAndContinueViewController::populateViewForPaymentCarousel(const std::shared_ptr<platform::View>& view,
                                                                      long index) {
  if (index < 0 || index >= static_cast<long>(paymentListArray_.size())) return;
  QPaymentCardFormatter::formatCarouselPaymentInstrumentView(std::dynamic_pointer_cast<QCarouselPIView>(view),
                                                             paymentListArray_[static_cast<std::size_t>(index)]);
}

void QReviewAndContinueViewController::populateViewForAddressCarousel(const std::shared_ptr<platform::View>& view,
                                                                      long index) {
  if (index < 0 || index >= static_cast<long>(addressListArray_.size())) return;
  QAddressCardFormatter::formatCarouselAddressView(std::dynamic_pointer_cast<QCarouselAddressView>(view),
                                                   addressListArray_[static_cast<std::size_t>(index)], true);
}

// Brings the carousel to the manager's selected card, or selects the first card if there is none.
// With neither a selection nor cards it changes nothing, so the caller has to clear the validity
// flag itself.
void QReviewAndContinueViewController::scrollToSelectedPayment() {
  auto selected = paymentManager_->selectedPaymentInstrument();
  if (selected) {
    // A selected card that is missing from the list gives -1, raised to 0; the call below then
    // makes the first card the selection.
    const long index = std::max(0L, indexOf(paymentListArray_, selected));
    paymentCarousel_->scrollToIndex(index, false);
    // Called directly so that the selection, the flag and the button are updated without relying
    // on the scroll to report back.
    carouselDidScrollToIndex(*paymentCarousel_, index);
  } else if (!paymentListArray_.empty()) {
    paymentCarousel_->scrollToIndex(0, false);
    paymentManager_->setSelectedPaymentInstrument(paymentListArray_.front());
    carouselDidScrollToIndex(*paymentCarousel_, 0);
  }
}

void QReviewAndContinueViewController::scrollToSelectedAddress() {
  if (!shippingRequired()) {
    // Returns without calling carouselDidScrollToIndex; the single billing address is not a
    // selection.
    addressCarousel_->scrollToIndex(0, true);
    return;
  }
  if (addressListArray_.empty()) {
    validItemInAddressCarousel_ = false;
    setContinueEnabled(false);
    addressCarousel_->scrollToIndex(0, false);
    // Drops the stored selection, so that no address outside the empty list stays selected. In the
    // next call index 0 equals the count 0, which is treated as the add tile.
    addressManager_->setSelectedShippingAddress(nullptr);
    carouselDidScrollToIndex(*addressCarousel_, 0);
    return;
  }
  auto selected = addressManager_->selectedShippingAddress();
  const long index = selected ? indexOf(addressListArray_, selected) : -1;
  if (index >= 0) {
    addressCarousel_->scrollToIndex(index, false);
    carouselDidScrollToIndex(*addressCarousel_, index);
    return;
  }
  // Only fills a missing selection. One that is set but not in the list is replaced through
  // carouselDidScrollToIndex below, which selects the first address.
  if (!selected) addressManager_->setSelectedShippingAddress(addressListArray_.front());
  addressCarousel_->scrollToIndex(0, false);
  carouselDidScrollToIndex(*addressCarousel_, 0);
}

// Decides whether the selected card allows payment; the result goes into a flag that
// updateContinueButton reads, so that call has to follow. All conditions must hold. A combination
// card whose credit-or-debit choice is not set fails even if verified and accepted, and passes
// after the choice if nothing else stands against it.
void QReviewAndContinueViewController::updateValidItemInPICarouselStatus() {
  auto card = paymentManager_->selectedPaymentInstrument();
  validItemInPICarousel_ = card && !card->expired &&
                           card->verificationStatus == std::optional<std::string>("VERIFIED") &&
                           isCardTypeAcceptedByMerchant(card) && card->accepted && card->billingAddress &&
                           card->billingAddress->billingAccepted &&
                           !(card->isCombinationCard && !card->isComboCardSet) && !card->disabledFor3DS;
}

// Looser than updateValidItemInPICarouselStatus: neither the merchant's brand list nor the
// combination choice is checked, so true here does not mean the continue button would be enabled
// for the card.
bool QReviewAndContinueViewController::isValidItem(const std::shared_ptr<QPaymentInstrument>& card) const {
  return card && !card->expired && card->verificationStatus == std::optional<std::string>("VERIFIED") &&
         card->billingAddress && card->billingAddress->billingAccepted && card->accepted && !card->disabledFor3DS;
}

// Looks through the manager's cards, not the carousel's list, and is false when there are none.
bool QReviewAndContinueViewController::hasValidPIItemSupportedByMerchant() const {
  const auto& cards = paymentManager_->paymentInstruments();
  return std::any_of(cards.begin(), cards.end(), [this](const auto& card) { return isValidItem(card); });
}

bool QReviewAndContinueViewController::isCardTypeAcceptedByMerchant(
    const std::shared_ptr<QPaymentInstrument>& card) const {
  if (!card) return false;
  const std::string code = brandCode(card->cardBrand);
  // An empty list stands for not worked out yet. It is built from the payment info and stored in
  // the manager, so later calls reuse it; if no brand could be mapped it stays empty and is built
  // again next time.
  if (paymentManager_->acceptedCardTypesByMerchant().empty()) {
    auto payment = QDataModel::sharedInstance()->paymentInfo();
    nlohmann::json names = nlohmann::json::array();
    if (payment && payment->acceptedPaymentTypesAndBrands()) {
      for (const auto& name : *payment->acceptedPaymentTypesAndBrands()) names.push_back(name);
    }
    std::vector<std::string> codes;
    for (const auto& entry :
         ObjectsUpperCase::convertArrayOfStringInToArrayOfDictionaryWithUpperCaseObjectsForKey(names, "cardBrand")) {
      // An entry with "QUOR" adds "qu"; one without the key, or with an unlisted brand, maps to an
      // empty code and is left out.
      const std::string mapped = brandCode(entry.value("cardBrand", std::string()));
      if (!mapped.empty()) codes.push_back(mapped);
    }
    paymentManager_->setAcceptedCardTypesByMerchant(std::move(codes));
  }
  // Comes after the list has been built, so even a card of an unlisted brand leaves the manager's
  // list filled for the next card.
  if (code.empty()) return false;
  const auto& accepted = paymentManager_->acceptedCardTypesByMerchant();
  return std::find(accepted.begin(), accepted.end(), code) != accepted.end();
}

void QReviewAndContinueViewController::handleComboCardSelection() { showComboCardActionSheet(); }

// ---------------------------------------------------------------- data source

long QReviewAndContinueViewController::numberOfItemsInCarousel(QCarousel& carousel) {
  // Counts stored entries only, not the add tile. A carousel that is not the card one is answered
  // as the address one.
  return static_cast<long>(&carousel == paymentCarousel_.get() ? paymentListArray_.size() : addressListArray_.size());
}

std::shared_ptr<platform::View> QReviewAndContinueViewController::viewForItemAtIndex(
    long index, QCarousel& carousel, const std::shared_ptr<platform::View>& reusingView) {
  const platform::Rect frame{0, 0, kTileWidth, carousel.frame().height()};
  if (&carousel == paymentCarousel_.get()) {
    // The cast gives null both for no view and for a view of the other carousel's type; a new tile
    // is made in either case.
    auto tile = std::dynamic_pointer_cast<QCarouselPIView>(reusingView);
    if (!tile) tile = std::make_shared<QCarouselPIView>(frame);
    populateViewForPaymentCarousel(tile, index);
    return tile;
  }
  auto tile = std::dynamic_pointer_cast<QCarouselAddressView>(reusingView);
  if (!tile) tile = std::make_shared<QCarouselAddressView>(frame);
  populateViewForAddressCarousel(tile, index);
  return tile;
}

// Not a mere query: when nothing is selected it makes the first entry the manager's selection, so
// that the selection and the tile shown agree from the start. An empty list gives 0, the add
// tile's place.
std::optional<long> QReviewAndContinueViewController::preferredStartingIndexForCarousel(QCarousel& carousel) {
  if (&carousel == paymentCarousel_.get()) {
    auto selected = paymentManager_->selectedPaymentInstrument();
    if (!selected && !paymentListArray_.empty()) {
      paymentManager_->setSelectedPaymentInstrument(paymentListArray_.front());
      return 0;
    }
    return std::max(0L, indexOf(paymentListArray_, selected));
  }
  if (&carousel == addressCarousel_.get()) {
    if (!shippingRequired()) return 0;
    auto selected = addressManager_->selectedShippingAddress();
    if (!selected && !addressListArray_.empty()) {
      addressManager_->setSelectedShippingAddress(addressListArray_.front());
      return 0;
    }
    return std::max(0L, indexOf(addressListArray_, selected));
  }
  return 0;
}

std::optional<platform::Size> QReviewAndContinueViewController::itemProportionsForCarousel(QCarousel& carousel) {
  if (&carousel == paymentCarousel_.get()) return platform::Size{5.0, 5.0};
  return platform::Size{1.0, kAddressItemProportion};
}

// ---------------------------------------------------------------- delegate

void QReviewAndContinueViewController::carouselDidScrollToIndex(QCarousel& carousel, long index) {
  if (index < 0) return;
  if (&carousel == paymentCarousel_.get()) {
    const long count = static_cast<long>(paymentListArray_.size());
    // With three cards the indexes 0 to 2 are cards and 3 is the add tile. There the flag turns
    // false but the manager keeps its last selected card.
    if (index == count) validItemInPICarousel_ = false;
    if (index < count) {
      auto card = paymentListArray_[static_cast<std::size_t>(index)];
      paymentManager_->setSelectedPaymentInstrument(card);
      // Reads the selection back from the manager, so it has to come after the line that sets it.
      updateValidItemInPICarouselStatus();
      if (!shippingRequired()) {
        if (card->billingAddress) {
          addressListArray_ = {card->billingAddress};
        } else {
          addressListArray_.clear();
        }
        // The address shown belongs to the card just selected. The call below returns early
        // without shipping, so the two methods do not keep calling each other.
        addressCarousel_->reloadData();
        scrollToSelectedAddress();
      }
    }
  } else if (&carousel == addressCarousel_.get()) {
    const long count = static_cast<long>(addressListArray_.size());
    if (index == count) validItemInAddressCarousel_ = false;
    if (index < count) {
      auto address = addressListArray_[static_cast<std::size_t>(index)];
      // Without a shipping requirement the tile shows the card's billing address: it is not a
      // shipping address and is never made the shipping selection.
      if (shippingRequired()) addressManager_->setSelectedShippingAddress(address);
      // A null entry or an address that is not accepted leaves the flag false.
      validItemInAddressCarousel_ = address && address->accepted;
    }
  }
  // Reached for each index from 0 up, the add tile's included, so the button follows the flags
  // just set.
  updateContinueButton();
}

void QReviewAndContinueViewController::carouselDidSelectItemAtIndex(QCarousel& carousel, long index) {
  if (&carousel == paymentCarousel_.get()) {
    if (index < 0 || index >= static_cast<long>(paymentListArray_.size())) return;
    // The tapped card is selected before the sheet opens, because the sheet's edit and delete
    // actions work on the manager's selection.
    paymentManager_->setSelectedPaymentInstrument(paymentListArray_[static_cast<std::size_t>(index)]);
    showEditCardActionSheet(carousel.viewForIndex(index));
    return;
  }
  if (shippingRequired() && index >= 0 && index < static_cast<long>(addressListArray_.size())) {
    addressManager_->setSelectedShippingAddress(addressListArray_[static_cast<std::size_t>(index)]);
    showEditAddressActionSheet(carousel.viewForIndex(index));
    return;
  }
  // Without shipping the address tile belongs to the selected card's billing address, so a tap on
  // it offers the card's actions.
  if (paymentCarousel_) showEditCardActionSheet(paymentCarousel_->viewForIndex(index));
}

void QReviewAndContinueViewController::didSelectAddCardInCarousel(QCarousel& carousel) {
  if (&carousel == paymentCarousel_.get()) {
    launchAddPaymentView();
  } else {
    launchAddAddressView();
  }
}

// The credit-or-debit choice exists for cards alone, and the index is not needed because the sheet
// works on the selected card.
void QReviewAndContinueViewController::carouselDidSelectComboCardDropDownAtIndex(QCarousel& carousel, long) {
  if (&carousel == paymentCarousel_.get()) handleComboCardSelection();
}

// ---------------------------------------------------------------- continue button

void QReviewAndContinueViewController::setContinueEnabled(bool enabled) {
  // Before the button exists the call has no effect; the flags are kept, and a later
  // updateContinueButton applies them.
  if (!continueButton_) return;
  continueButton_->setEnabled(enabled);
  // The hint is emptied while the button is disabled, so that no double tap is announced that
  // would do nothing.
  continueButton_->setAccessibilityHint(
      enabled ? QLocalizedString::localizedStringForKey("Double tap to Continue with your payment.", std::nullopt)
              : std::string());
}

// Combines the two flags, so they must be set beforehand. A valid card with an invalid address
// enables the button without shipping and disables it with shipping; an invalid card disables it
// in both cases.
void QReviewAndContinueViewController::updateContinueButton() {
  setContinueEnabled(validItemInPICarousel_ && (!shippingRequired() || validItemInAddressCarousel_));
  updateNavBar();
}

}  // namespace quor
