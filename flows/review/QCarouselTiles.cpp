/*
 * Fills carousel tiles from model objects: two formatters read a card or an address and push plain
 * strings and flags into a tile, whose setters update its labels. The tiles keep no reference to
 * the model, so a changed card or address shows only after another format call. Each completed
 * call overwrites the texts and the error, so a reused tile shows none of its former wording.
 */
#include "flows/review/QCarouselTiles.h"

#include "core/QAddress.h"
#include "core/QPaymentInstrument.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

std::string localized(const std::string& key) { return QLocalizedString::localizedStringForKey(key, std::nullopt); }

// The width is read once, from the parent's frame at the time of the call. Rows are 20 high, so
// the card tile's offsets 0, 20 and 40 stack without overlap.
std::shared_ptr<platform::Label> addLabel(platform::View& parent, double y) {
  auto label = std::make_shared<platform::Label>(platform::Rect{0, y, parent.frame().width(), 20});
  parent.addSubview(label);
  return label;
}

}  // namespace

QCarouselPIView::QCarouselPIView(platform::Rect frame) : platform::View(frame) {
  title_ = addLabel(*this, 0);
  expiry_ = addLabel(*this, 20);
  error_ = addLabel(*this, 40);
  error_->setHidden(true);
}

void QCarouselPIView::setCardNickName(const std::string& v) {
  nickName_ = v;
  rebuildTitle();
}
void QCarouselPIView::setCardBrand(const std::string& v) {
  brand_ = v;
  rebuildTitle();
}
void QCarouselPIView::setCardLastFourDigits(const std::string& v) {
  lastFour_ = v;
  rebuildTitle();
}
void QCarouselPIView::setIsComboCard(bool v) {
  isComboCard_ = v;
  rebuildTitle();
}
void QCarouselPIView::setComboCardType(const std::string& v) {
  comboType_ = v;
  rebuildTitle();
}
void QCarouselPIView::setCardExpirationString(const std::string& v) { expiry_->setText(v); }
// An empty message means no error and hides the label as well as clearing it.
void QCarouselPIView::setErrorMessage(const std::string& v) {
  errorMessage_ = v;
  error_->setText(v);
  error_->setHidden(v.empty());
}

// Runs after each change to a part of the title, so the order of the setters does not matter:
// "Travel", "QUOR", "Credit" and "1234" give "Travel QUOR Credit 1234".
void QCarouselPIView::rebuildTitle() {
  std::string title = nickName_ + " " + brand_;
  if (isComboCard_ && !comboType_.empty()) title += " " + comboType_;
  title_->setText(title + " " + lastFour_);
}

QCarouselAddressView::QCarouselAddressView(platform::Rect frame) : platform::View(frame) {
  lines_ = addLabel(*this, 0);
  lines_->setNumberOfLines(0);
  error_ = addLabel(*this, 60);
  error_->setHidden(true);
}

void QCarouselAddressView::setLines(const std::string& text) { lines_->setText(text); }
void QCarouselAddressView::setErrorMessage(const std::string& message) {
  error_->setText(message);
  error_->setHidden(message.empty());
}

// A null view or card leaves the tile untouched; absent card fields are passed on as empty
// strings.
void QPaymentCardFormatter::formatCarouselPaymentInstrumentView(const std::shared_ptr<QCarouselPIView>& view,
                                                                const std::shared_ptr<QPaymentInstrument>& card) {
  if (!view || !card) return;
  view->setErrorMessage("");
  view->setCardNickName(card->nickName.value_or(""));
  view->setCardBrand(card->cardBrand.value_or(""));
  view->setCardLastFourDigits(card->lastFourDigits.value_or(""));
  view->setIsComboCard(card->isCombinationCard);
  // An empty type keeps the word out of the title. With the flag set, "DEBIT" selects the first
  // name and any other card type gives "Credit".
  view->setComboCardType(card->isComboCardSet ? (card->cardType == "DEBIT" ? "Orbelin" : "Credit") : "");
  view->setCardExpirationString(localized(card->expired ? "Expired" : "Expires") + " " +
                                card->expirationMonth.value_or("") + "/" + card->expirationYear.value_or(""));
  // The first matching reason wins, so a tile shows one error at most. A missing verification
  // status counts as not verified, and a missing billing address as one not accepted.
  if (card->disabledFor3DS) {
    view->setErrorMessage(localized("Not available to use."));
  } else if (card->verificationStatus != std::optional<std::string>("VERIFIED")) {
    view->setErrorMessage(localized("Additional card information required before continuing."));
  } else if (!card->accepted) {
    view->setErrorMessage(localized("This merchant does not accept this card"));
  } else if (!card->billingAddress || !card->billingAddress->billingAccepted) {
    view->setErrorMessage(localized("Billing address not supported by the merchant."));
  }
}

// Acceptance matters only for shipping; otherwise the empty message clears an error left from an
// earlier call.
void QAddressCardFormatter::formatCarouselAddressView(const std::shared_ptr<QCarouselAddressView>& view,
                                                      const std::shared_ptr<QAddress>& address, bool asShipping) {
  if (!view || !address) return;
  std::string text = address->getPersonName() + "\n" + address->line1.value_or("") + "\n" + address->city.value_or("") +
                     " " + address->postalCode.value_or("") + " " + address->countryCode.value_or("");
  view->setLines(text);
  view->setErrorMessage(asShipping && !address->accepted
                            ? localized("This merchant does not deliver to") + " " + address->countryCode.value_or("")
                            : "");
}

}  // namespace quor
