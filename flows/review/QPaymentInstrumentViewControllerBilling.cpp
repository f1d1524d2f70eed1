// The billing area of the card screen: the carousel of the customer's addresses (shown last added
// first, with an add tile), the selection it makes, and the opening of the billing-address form.
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QAddressCardFormatter.h"
#include "flows/review/QCarouselAddressView.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "records/QAddress.h"
#include "records/QCardSecrets.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QLocaleManager.h"
#include "records/QPaymentInstrument.h"
#include "records/QSessionController.h"
#include "services/QAddressManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

// An id that is unset and one that is empty count the same: without a usable id an address cannot
// be compared with the listed ones, so it is not added.
bool hasId(const std::shared_ptr<QAddress>& address) {
  return address && address->addressID && !address->addressID->empty();
}

// The selected card's billing address, when it names one.
std::shared_ptr<QAddress> selectedCardsBillingAddress() {
  auto card = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
  // Null covers both no selected card and a card whose address has no id; callers then go on to
  // their next candidate.
  return card && hasId(card->billingAddress) ? card->billingAddress : nullptr;
}

}  // namespace

// Rebuilds the list from the manager's addresses, then adds the selected card's billing address
// and the saved one when their ids are not listed yet. The list runs oldest to newest while the
// carousel shows it backwards, so with A and B listed and C appended the tiles read C, B, A.
void QPaymentInstrumentViewController::extractAddresses() {
  addressListArray_ = QAddressManager::sharedInstance()->shippingAddresses();
  auto appendUnlisted = [this](const std::shared_ptr<QAddress>& address) {
    if (!hasId(address)) return;
    // Duplicates are found by id, not by pointer, so a second object for the same address is not
    // shown twice; the entry already listed stays where it is.
    for (const auto& candidate : addressListArray_)
      if (candidate && candidate->addressID == address->addressID) return;
    addressListArray_.push_back(address);
  };
  appendUnlisted(selectedCardsBillingAddress());
  // Appended last, so a saved address not listed before ends at the back of the list and becomes
  // the first tile.
  appendUnlisted(savedBillingAddress_);
}

// Expects extractAddresses to have filled the list. With no address it hides the holder and its
// header, and a hidden holder is what isPaymentMethodScreenValidandCompleted reads as "no billing
// address needed".
void QPaymentInstrumentViewController::setupCarousel() {
  if (addressListArray_.empty()) {
    if (billingAddressHolderView_) billingAddressHolderView_->setHidden(true);
    if (billingAddressHeaderLabel_) billingAddressHeaderLabel_->setHidden(true);
    return;
  }
  // The old carousel must leave the holder before the pointer is replaced, or both would lie in
  // it. The callbacks compare against addressCarousel_, so a call from the replaced one is
  // ignored.
  if (addressCarousel_) addressCarousel_->removeFromSuperview();
  addressCarousel_ = QCarousel::initWithFrame({0, 0, QSessionController::sdkWindowWidth(), kCarouselHeight});
  if (billingAddressHolderView_) billingAddressHolderView_->addSubview(addressCarousel_);
  addressCarousel_->setBounces(false);
  addressCarousel_->setAddTileLabel(localized("Add Your Billing Address"));
  auto me = self();
  // The controller has both roles: as data source it gives the count and the tiles, as delegate it
  // turns the tile scrolled to into the selected address.
  addressCarousel_->setDataSource(std::static_pointer_cast<QCarouselDataSource>(me));
  addressCarousel_->setDelegate(std::static_pointer_cast<QCarouselDelegate>(me));
}

// The order matters: the tiles are reloaded from the new list, and the scroll index is computed
// from that same list. Scrolling first would aim at a position among the old tiles.
void QPaymentInstrumentViewController::refreshCarousels() {
  extractAddresses();
  if (addressListArray_.empty() || !addressCarousel_) return;
  addressCarousel_->reloadData();
  scrollToSelectedAddress();
}

// Fills one tile with the address at the mirrored list position. An index outside the addresses,
// such as that of the add tile, leaves the view as it is.
void QPaymentInstrumentViewController::populateViewForAddressCarousel(const std::shared_ptr<platform::View>& view,
                                                                      long index) {
  const long count = static_cast<long>(addressListArray_.size());
  if (index < 0 || index >= count) return;
  // Tile order is list order reversed: with 3 addresses, tile 0 takes entry 2 and tile 2 takes
  // entry 0.
  auto address = addressListArray_[static_cast<std::size_t>(count - 1 - index)];
  auto tile = std::dynamic_pointer_cast<QCarouselAddressView>(view);
  if (!tile || !address) return;
  QAddressCardFormatter::formatCarouselAddressView(tile, *address, false);
  if (!address->billingAccepted)
    tile->setErrorMessage(
        QLocalizedString::localizedStringForKey("Billing address not supported by merchant", std::nullopt));
}

// The inverse of the mapping in populateViewForAddressCarousel. It returns 0 for a null or
// unlisted address as well as for the first tile, so a caller cannot tell "not found" from
// "first".
long QPaymentInstrumentViewController::indexOfAddress(const std::shared_ptr<QAddress>& address) const {
  if (!address) return 0;
  const long count = static_cast<long>(addressListArray_.size());
  // Walks from the back, which is the order of the tiles. With 3 addresses a match at entry 0
  // gives tile 2.
  for (long j = count - 1; j >= 0; --j) {
    const auto& candidate = addressListArray_[static_cast<std::size_t>(j)];
    if (candidate && candidate->addressID == address->addressID) return count - 1 - j;
  }
  return 0;
}

// Chooses what to show in a fixed order: the present selection, the selected card's own billing
// address, the selected shipping address, then the newest listed address.
// preferredStartingIndexForCarousel follows the same order, and the two must stay in step.
void QPaymentInstrumentViewController::scrollToSelectedAddress() {
  if (!addressCarousel_) return;
  std::int64_t index = 0;
  if (selectedBillingAddress_) {
    index = indexOfAddress(selectedBillingAddress_);
  } else if (auto own = selectedCardsBillingAddress()) {
    selectedBillingAddress_ = own;
    index = indexOfAddress(own);
  } else if (auto shipping = QAddressManager::sharedInstance()->selectedShippingAddress()) {
    selectedBillingAddress_ = shipping;
    index = indexOfAddress(shipping);
  } else if (!addressListArray_.empty()) {
    // The index stays 0 here, which is the tile of the last list entry.
    selectedBillingAddress_ = addressListArray_.back();
  } else {
    return;
  }
  addressCarousel_->scrollToIndex(index, true);
  // The delegate method is called directly, so the selection, its validity and the Continue button
  // are brought up to date even if the scroll itself reports nothing. If the selected address is
  // not listed, the index is 0 and the first tile's address replaces it.
  carouselDidScrollToIndex(*addressCarousel_, index);
}

// ---------------------------------------------------------------- data source and delegate

std::int64_t QPaymentInstrumentViewController::numberOfItemsInCarousel(QCarousel& carousel) {
  if (&carousel != addressCarousel_.get()) return 0;
  // The add tile is asked for separately and is not part of the returned count. It therefore sits
  // at the index equal to the count, which carouselDidScrollToIndex tests for.
  carousel.setShouldShowAddCard(true);
  return static_cast<std::int64_t>(addressListArray_.size());
}

std::shared_ptr<platform::View> QPaymentInstrumentViewController::viewForItemAtIndex(
    std::int64_t index, QCarousel& carousel, const std::shared_ptr<platform::View>& reusingView) {
  if (&carousel != addressCarousel_.get()) return nullptr;
  // The cast gives null both when there is no view to reuse and when it is of another type, so one
  // test below covers both.
  auto tile = std::dynamic_pointer_cast<QCarouselAddressView>(reusingView);
  if (!tile)
    tile = std::make_shared<QCarouselAddressView>(platform::Rect{0, 0, kAddressTileWidth, carousel.frame().height()});
  populateViewForAddressCarousel(tile, static_cast<long>(index));
  return tile;
}

// Besides answering with an index, this sets selectedBillingAddress_ when nothing is selected yet.
// It does not set validItemInAddressCarousel_; that is left to carouselDidScrollToIndex.
std::optional<std::int64_t> QPaymentInstrumentViewController::preferredStartingIndexForCarousel(QCarousel& carousel) {
  if (&carousel != addressCarousel_.get()) return 0;
  if (selectedBillingAddress_) return indexOfAddress(selectedBillingAddress_);
  if (auto own = selectedCardsBillingAddress()) {
    selectedBillingAddress_ = own;
    return indexOfAddress(own);
  }
  if (auto shipping = QAddressManager::sharedInstance()->selectedShippingAddress()) {
    selectedBillingAddress_ = shipping;
    return indexOfAddress(shipping);
  }
  // The last entry is tile 0, so the selection agrees with the 0 returned next.
  if (!addressListArray_.empty()) selectedBillingAddress_ = addressListArray_.back();
  return 0;
}

// The one place that turns a carousel position into the selected address and its validity. An
// index below 0 or beyond the add tile changes neither.
void QPaymentInstrumentViewController::carouselDidScrollToIndex(QCarousel& carousel, std::int64_t index) {
  if (&carousel == addressCarousel_.get()) {
    const auto count = static_cast<std::int64_t>(addressListArray_.size());
    // With 3 addresses, index 3 is the add tile: no address is selected, so Continue stays
    // disabled as long as the address area is visible.
    if (index == count) {
      selectedBillingAddress_ = nullptr;
      validItemInAddressCarousel_ = false;
    } else if (index >= 0 && index < count) {
      selectedBillingAddress_ = addressListArray_[static_cast<std::size_t>(count - 1 - index)];
      // An address the merchant does not accept can still be selected, but it does not count as
      // valid and so does not enable Continue.
      validItemInAddressCarousel_ = selectedBillingAddress_ && selectedBillingAddress_->billingAccepted;
    }
  }
  enableNextButtonIfApplicable();
}

// A tap selects nothing: the selection follows the tile scrolled to.
void QPaymentInstrumentViewController::carouselDidSelectItemAtIndex(QCarousel&, std::int64_t) {}

void QPaymentInstrumentViewController::didSelectAddCardInCarousel(QCarousel& carousel) {
  if (&carousel != addressCarousel_.get()) return;
  if (isPaymentFormValidAndCompleted() && !validItemInAddressCarousel_) {
    // Saved before the form is pushed, so that the typed values are in the session record while
    // the customer is on the address form; the push also reads that record for the starting
    // address.
    saveUserEnteredInfo();
    pushBillingAddressScreen();
    return;
  }
  auto alert = std::make_shared<platform::AlertView>(
      "",
      QLocalizedString::localizedStringForKey("Please complete the payment details to add billing address.",
                                              std::nullopt),
      selfPointer(), QLocalizedString::localizedStringForKey("OK", std::nullopt), std::vector<std::string>{});
  setSharedAlertView(alert);
  alert->show();
}

std::optional<platform::Size> QPaymentInstrumentViewController::itemProportionsForCarousel(QCarousel&) {
  return platform::Size{1.0, kAddressItemProportion};
}

// ---------------------------------------------------------------- the billing-address form

void QPaymentInstrumentViewController::pushBillingAddressScreen() {
  auto nav = navigationController();
  // Returning this early leaves the pending card and the next controller untouched.
  if (!nav) return;
  auto locales = QLocaleManager::sharedInstance();
  const auto countries = QSessionController::sharedInstance()->acceptedBillingLocales();
  std::shared_ptr<QBaseAddress> start;
  // Without a record the form gets a null start address.
  if (auto record = QDataModel::sharedInstance()->enteredUserInfo()) start = record->billingAddress;
  std::shared_ptr<QBaseAddressViewController> form;
  if (currentUserFlow_ == kFromReviewFlow) {
    auto signIn = std::make_shared<QSigninFlowAddressViewController>(true, start, countries, locales->sdkLocale());
    signIn->setPreviousController(selfPointer());
    form = signIn;
  } else {
    auto preselected = locales->defaultCountryFromArray(countries);
    // The form gets a copy of the default country, not the entry from the accepted list itself.
    if (preselected) preselected = std::dynamic_pointer_cast<QLocale>(preselected->copy());
    auto signUp = std::make_shared<QSignupFlowAddressViewController>(true, start, countries, preselected);
    signUp->setPreviousController(selfPointer());
    form = signUp;
    // Only the sign-up forms get a next controller here: account creation for a new customer, the
    // review screen for the other flows.
    if (currentUserFlow_ == kNewCustomerFlow)
      setNextController(std::make_shared<QCreateAccountViewController>());
    else
      setNextController(std::make_shared<QReviewAndContinueViewController>());
  }
  form->setCurrentUserFlow(currentUserFlow_);
  addBillingAddressViewController_ = form;
  // The record kept for the form has no number and no security code: the save builds its own
  // record from the card form when the address comes back.
  if (editMode()) {
    form->setIsAddBillingForEditPI(true);
    paymentInstrument_ = paymentInstrumentFromFormForEditPI();
  } else {
    form->setIsAddBillingForAddPI(currentUserFlow_ == kFromReviewFlow);
    paymentInstrument_ = paymentInstrumentFromFormForAddPI();
  }
  wipeSecrets(paymentInstrument_);
  // Pushed last, when the flow, the mode and the pending card are all in place.
  nav->pushViewController(form, true);
}

}  // namespace quor
