// The card-number row: the digit buffer behind the field, grouping as typed, the caret, the move
// to the expiry, the masked number of a stored (or just saved) card, and the brand-logo strip.
#include <algorithm>

#include "flows/review/QPaymentInstrumentViewController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "records/QCardSecrets.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QPaymentInstrument.h"
#include "records/QuorPaymentInfo.h"
#include "services/QCardType.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/ObjectsUpperCase.h"
#include "text/QLocalizedString.h"
#include "ui/QGlobalFormTextField.h"

namespace quor {

namespace {

// The brand code of a merchant-facing name; empty when the name is not one of the six.
std::string codeForName(const std::string& name) {
  // The comparison is exact and case-sensitive. An unknown name gives an empty code, which the
  // callers use as their sign to drop it or to keep the raw value.
  static const std::pair<const char*, const char*> table[] = {
      {QQuorCardTypeForMerchant, QQuorCard},
      {QMasterCardTypeForMerchant, QMasterCard},
      {QAmericanExpressCardTypeForMerchant, QAmericanExpressCard},
      {QDiscoverCardTypeForMerchant, QDiscoverCard},
      {QQuorOrbelinCardTypeForMerchant, QQuorOrbelinCard},
      {QELOCardTypeForMerchant, QELOCard}};
  for (const auto& [n, code] : table) {
    if (name == n) return code;
  }
  return "";
}

// The text split into its characters (UTF-8 sequences), so a mask character counts as one.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The first byte tells the length of the sequence. The mask dot U+25CF starts with 0xE2, which
    // is below 0xF0, so its three bytes become one entry. The text must be well-formed UTF-8 for
    // the split to be right.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- logo strip

void QPaymentInstrumentViewController::displaySupportedCreditCardsByMerchant() {
  auto manager = QPaymentInstrumentManager::sharedInstance();
  std::vector<std::string> codes;
  // The manager's accepted types win when there are any; the names in the payment request are read
  // only when that list is empty.
  if (manager->acceptedCardTypesByMerchant().empty()) {
    auto payment = QDataModel::sharedInstance()->paymentInfo();
    nlohmann::json names = nlohmann::json::array();
    if (payment && payment->acceptedPaymentTypesAndBrands()) {
      for (const auto& name : *payment->acceptedPaymentTypesAndBrands()) names.push_back(name);
    }
    for (const auto& entry :
         ObjectsUpperCase::convertArrayOfStringInToArrayOfDictionaryWithUpperCaseObjectsForKey(names, "cardBrand")) {
      // An entry that is not an object, or has no such key, becomes an empty name, gets no code
      // and is left out.
      const std::string code = codeForName(entry.is_object() ? entry.value("cardBrand", std::string()) : "");
      if (!code.empty()) codes.push_back(code);
    }
  } else {
    for (const auto& value : manager->acceptedCardTypesByMerchant()) {
      const std::string mapped = codeForName(value);
      // A value here may be a merchant-facing name or already a code. What the table does not know
      // is kept as it stands; if it matches no known position later, it simply shows no logo.
      const std::string code = mapped.empty() ? value : mapped;
      if (code.empty()) continue;
      const bool listed = std::any_of(codes.begin(), codes.end(),
                                      [&](const std::string& c) { return c.find(code) != std::string::npos; });
      if (codes.empty() || !listed) codes.push_back(code);
    }
  }
  const std::shared_ptr<platform::ImageView> logos[] = {quorCardImageView_,        masterCardImageView_,
                                                        amexCardImageView_,        discoverCardImageView_,
                                                        quorOrbelinCardImageView_, eloCardImageView_};
  // With no accepted type to go by, the four slots are opened at full size and the logos are
  // shown, except the Orbelin one, which shares its slot with others.
  if (codes.empty()) {
    for (const auto* gap : {&quorMCHorizontalSpacingConstraint_, &mcAMEXHorizontalSpacingConstraint_,
                            &amexDIHorizontalSpacingConstraint_})
      platform::setConstant(*gap, kFlagImageViewHorizontalSpacingValue);
    for (const auto* width : {&quorImageViewWidthConstraint_, &mcImageViewWidthConstraint_,
                              &amexImageViewWidthConstraint_, &diImageViewWidthConstraint_})
      platform::setConstant(*width, kFlagWidthValue);
    for (const auto& logo : logos) {
      if (logo) logo->setHidden(logo == quorOrbelinCardImageView_);
    }
    return;
  }
  // Everything is collapsed first and the accepted brands are opened afterwards. Without this
  // reset, logos opened by an earlier call would stay visible.
  for (const auto* constraint :
       {&quorMCHorizontalSpacingConstraint_, &mcAMEXHorizontalSpacingConstraint_, &amexDIHorizontalSpacingConstraint_,
        &quorImageViewWidthConstraint_, &mcImageViewWidthConstraint_, &amexImageViewWidthConstraint_,
        &diImageViewWidthConstraint_})
    platform::setConstant(*constraint, 0);
  // A slot of width 0 shows nothing: the UI layer has no solver, so the logo is hidden too.
  for (const auto& logo : logos) {
    if (logo) logo->setHidden(true);
  }
  // The index chooses a case in checkForCardTypeAndPostion, so the two must be changed together.
  // Indexes 4, 5 and 6 lead to the same slot.
  static const std::pair<const char*, long> positions[] = {
      {QQuorCard, 0},     {QMasterCard, 1},      {QAmericanExpressCard, 3},
      {QDiscoverCard, 4}, {QQuorOrbelinCard, 5}, {QELOCard, 6}};
  for (const auto& code : codes) {
    for (const auto& [known, index] : positions) {
      if (code == known) checkForCardTypeAndPostion(index);
    }
  }
}

// Opens the slot of one brand: its width, the gap in front of it and its logo. It only opens, so
// the caller must have collapsed the strip before.
void QPaymentInstrumentViewController::checkForCardTypeAndPostion(long index) {
  auto open = [](const std::shared_ptr<platform::ImageView>& logo) {
    if (logo) logo->setHidden(false);
  };
  switch (index) {
    case 0:
      // The first slot has no gap in front of it, so only its width is set.
      platform::setConstant(quorImageViewWidthConstraint_, kFlagWidthValue);
      open(quorCardImageView_);
      break;
    case 1:
      platform::setConstant(quorMCHorizontalSpacingConstraint_, kFlagImageViewHorizontalSpacingValue);
      platform::setConstant(mcImageViewWidthConstraint_, kFlagWidthValue);
      open(masterCardImageView_);
      break;
    case 3:
      platform::setConstant(mcAMEXHorizontalSpacingConstraint_, kFlagImageViewHorizontalSpacingValue);
      platform::setConstant(amexImageViewWidthConstraint_, kFlagWidthValue);
      open(amexCardImageView_);
      break;
    // These three brands have one gap and one width constraint between them; only the logo that is
    // shown differs.
    case 4:
    case 5:
    case 6:
      platform::setConstant(amexDIHorizontalSpacingConstraint_, kFlagImageViewHorizontalSpacingValue);
      platform::setConstant(diImageViewWidthConstraint_, kFlagWidthValue);
      open(index == 4 ? discoverCardImageView_ : index == 5 ? quorOrbelinCardImageView_ : eloCardImageView_);
      break;
    default:
      break;
  }
}

// The argument has two meanings: the stored card's brand name in edit mode, the typed digits
// otherwise. A caller that passes digits in edit mode would have them looked up as a brand.
void QPaymentInstrumentViewController::updateCardTypes(const std::string& numberOrBrand) {
  const bool edit = editMode();
  const QCardType type = edit ? QPaymentInstrumentManager::cardTypeFromCardBrandString(numberOrBrand)
                              : QPaymentInstrumentManager::cardType(numberOrBrand);
  const std::pair<QCardType, std::shared_ptr<platform::ImageView>> logos[] = {
      {QCardTypeQuor, quorCardImageView_},
      {QCardTypeMasterCard, masterCardImageView_},
      {QCardTypeAmericanExpress, amexCardImageView_},
      {QCardTypeDiscover, discoverCardImageView_},
      {QCardTypeQuorOrbelin, quorOrbelinCardImageView_},
      {QCardTypeELO, eloCardImageView_}};
  if (type == QCardTypeUnknown) {
    // An unknown brand in edit mode leaves the logos as they are.
    if (edit) return;
    // Below six digits the brand may still turn out to be any of them, so all logos stay bright
    // and an earlier error text is cleared. From six digits on, an unknown prefix dims them all.
    // An empty number counts as short, so clearing the field brightens the strip again.
    const bool shortPrefix = platform::Utf16::length(numberOrBrand) < 6;
    for (const auto& [brand, logo] : logos) {
      if (logo) logo->setAlpha(shortPrefix ? 1.0 : kDimmedValue);
    }
    if (shortPrefix && cardNumberTextField_) cardNumberTextField_->setErrorText("");
    return;
  }
  for (const auto& [brand, logo] : logos) {
    if (logo) logo->setAlpha(brand == type ? 1.0 : kDimmedValue);
  }
}

// ---------------------------------------------------------------- formatting and typing

void QPaymentInstrumentViewController::formatCardNumber(const std::string& s) {
  // Draws the number with its group spaces and, in edit mode, its mask. It is used both for the
  // digits of the buffer and for a masked number, and it can move the focus as a side effect.
  if (!cardNumberTextField_) return;
  if (s.empty()) {
    cardNumberTextField_->textField()->setText("");
    cardNumberTextField_->setTextFieldText("");
    return;
  }
  const bool edit = editMode();
  // Counted in characters, not bytes: the positions below would be wrong if a three-byte mask dot
  // counted as three.
  const auto chars = characters(s);
  const std::size_t n = chars.size();
  const bool amex = QPaymentInstrumentManager::cardType(s) == QCardTypeAmericanExpress;
  const std::string dot = "\u25CF";
  std::string out;
  std::size_t outLength = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::string ch = chars[i];
    if (edit) {
      // A short text shows only its last character. A longer one has a fixed number of leading
      // characters replaced by dots, and that number depends on whether it is an American Express
      // card.
      if (n <= kCreditCardObscureLength) {
        if (i + 1 != n) ch = dot;
      } else if (i < (amex ? kAMEXCreditCardObscureLength : kCreditCardObscureLength)) {
        ch = dot;
      }
    }
    out += ch;
    ++outLength;
    // American Express is grouped 4-6-5, so spaces follow the characters at index 3 and 9; other
    // numbers are grouped in fours. Sixteen digits take 3 spaces and come out 19 long.
    const bool groupEnds = amex ? (i == 3 || i == 9) : ((i + 1) % 4 == 0);
    // No space is added after the last character: four digits show as "1234" and the fifth makes
    // "1234 5". The caret arithmetic in cardNumberShouldChange relies on this.
    if (outLength < kCreditCardLengthPlusSpaces && groupEnds && i + 1 < n) {
      out += " ";
      ++outLength;
    }
  }
  cardNumberTextField_->textField()->setText(out);
  cardNumberTextField_->setTextFieldText(out);
  if ((amex && outLength >= kAMEXCreditCardLengthPlusSpaces) || outLength >= kCreditCardLengthPlusSpaces) {
    cardNumberTextField_->showHideFooterBorder(2);
    // The focus moves on only if the customer is in the number field, so formatting a number from
    // code does not pull the focus to the expiry.
    if (expirationTextField_ && cardNumberTextField_->textField()->isFirstResponder())
      expirationTextField_->textField()->becomeFirstResponder();
  }
  if (edit) {
    // Delayed so that the caller can finish filling the other fields before the security code
    // takes the focus.
    later(0.1, [](QPaymentInstrumentViewController& s) {
      if (s.cvvTextField_) s.cvvTextField_->textField()->becomeFirstResponder();
    });
  }
}

// In edit mode the argument is ignored, because the number on screen is masked and only the stored
// brand can tell. This relies on editedCard() being there whenever editMode() is true.
bool QPaymentInstrumentViewController::isAMEXCard(const std::string& number) const {
  if (editMode())
    return QPaymentInstrumentManager::cardTypeFromCardBrandString(editedCard()->cardBrand) == QCardTypeAmericanExpress;
  return QPaymentInstrumentManager::cardType(number) == QCardTypeAmericanExpress;
}

// The buffer holds digits alone, so its size is the digit count. An American Express number is
// full at its own shorter length; any other number has to reach kCreditCardLength.
bool QPaymentInstrumentViewController::isCreditCardMaxLength() const {
  const auto n = creditCardBuffer_.size();
  return (n >= kAMEXCreditCardLength &&
          QPaymentInstrumentManager::cardType(creditCardBuffer_) == QCardTypeAmericanExpress) ||
         n >= kCreditCardLength;
}

// Makes the change itself and answers false on every path. The range refers to the text on screen,
// with spaces, while the digits live in creditCardBuffer_; the method translates the position,
// edits the buffer, redraws the field from it and then sets the caret.
bool QPaymentInstrumentViewController::cardNumberShouldChange(platform::TextRange range,
                                                              const std::string& replacement) {
  hasAnyFieldChanged_ = true;
  if (cardRowLocked_ || !cardNumberTextField_) return false;
  // Only digits reach the buffer: a pasted "4111 1111 1111 1111" or "4111-1111-..." keeps its
  // digits, and nothing else can break the grouping or the number's checks.
  std::string digits;
  for (char ch : replacement) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  // An empty replacement is a deletion and goes on; a replacement that had no digit in it is
  // refused here, so it cannot be mistaken for one.
  if (!replacement.empty() && digits.empty()) return false;
  if (digits.size() > static_cast<std::size_t>(kCardNumberLength))
    digits.resize(static_cast<std::size_t>(kCardNumberLength));

  const std::string current = cardNumberTextField_->textField()->storedText();
  const std::string before =
      platform::Utf16::substringTo(current, std::min(range.location, platform::Utf16::length(current)));
  // The spaces in front of the caret are subtracted to get the buffer position. In "1234 5678"
  // location 6 has one space before it, so it stands for buffer position 5.
  const std::size_t spaces = static_cast<std::size_t>(std::count(before.begin(), before.end(), ' '));
  const std::size_t position = std::min(range.location - std::min(range.location, spaces), creditCardBuffer_.size());
  // Clamped so that the edit stays inside the buffer: with 6 digits, position 5 and a range of 3,
  // only 1 digit is taken.
  const std::size_t length = std::min(range.length, creditCardBuffer_.size() - position);
  std::size_t caret = 0;
  if (replacement.empty()) {
    // Deleting from a buffer of one digit or none empties it through the wipe, not by a plain
    // erase.
    if (creditCardBuffer_.size() < 2) {
      QCardSecrets::wipe(creditCardBuffer_);
      caret = 0;
    } else {
      creditCardBuffer_.erase(position, length);
      caret = position;
    }
  } else if (!isCreditCardMaxLength()) {
    creditCardBuffer_.replace(position, length, digits);
    caret = position + digits.size();
    // Never longer than the brand's full length, whatever was pasted.
    const std::size_t full = QPaymentInstrumentManager::cardType(creditCardBuffer_) == QCardTypeAmericanExpress
                                 ? kAMEXCreditCardLength
                                 : kCreditCardLength;
    if (creditCardBuffer_.size() > full) creditCardBuffer_.resize(full);
    // The cut above may have removed digits in front of the caret, so it is brought back to the
    // new end.
    caret = std::min(caret, creditCardBuffer_.size());
  } else {
    caret = 0;
  }
  formatCardNumber(creditCardBuffer_);
  std::size_t shown = caret;
  // Converts the buffer position back to a screen position by adding the spaces before it. Up to 4
  // digits there are none. In groups of four, caret 8 becomes 9 and caret 12 becomes 14; for
  // American Express, caret 10 becomes 11 and caret 11 becomes 13.
  if (caret >= 5) {
    const std::string prefix = creditCardBuffer_.substr(0, caret);
    if (QPaymentInstrumentManager::cardType(prefix) == QCardTypeAmericanExpress) {
      shown += caret <= 10 ? 1 : 2;
    } else {
      shown += caret <= 8 ? 1 : caret <= 12 ? 2 : 3;
    }
  }
  // Set after formatCardNumber, which replaces the whole text the caret stands in.
  cardNumberTextField_->textField()->setSelectedRange({shown, 0});
  updateCardTypes(creditCardBuffer_);
  later(DELAY_TO_VALIDATE_THE_FIELD, [](QPaymentInstrumentViewController& s) { s.enableNextButtonIfApplicable(); });
  // The field already shows the result. Answering true would let it insert the replacement a
  // second time.
  return false;
}

// ---------------------------------------------------------------- stored and saved cards

void QPaymentInstrumentViewController::setupForEditPaymentInstrument() {
  auto card = editedCard();
  if (!card) return;
  if (paymentMethodHeadingLabel_)
    paymentMethodHeadingLabel_->setText(QLocalizedString::localizedStringForKey("Edit Your Card", std::nullopt));
  // The brand is passed, not a number, because updateCardTypes reads its argument as a brand in
  // edit mode.
  updateCardTypes(card->cardBrand.value_or(""));
  const std::string masked = std::string(kMask) + card->lastFourDigits.value_or("");
  if (cardNumberTextField_) cardNumberTextField_->textField()->setText(masked);
  formatCardNumber(masked);
  if (expirationTextField_) {
    // Only the last two digits of the year are shown: month "04" and year "2027" give "04/27". A
    // year shorter than two characters is used as it is.
    const std::string year = card->expirationYear.value_or("");
    const std::string expiry =
        card->expirationMonth.value_or("") + "/" + (year.size() >= 2 ? year.substr(year.size() - 2) : year);
    expirationTextField_->textField()->setText(expiry);
    expirationTextField_->setTextFieldText(expiry);
    if (!expiry.empty()) {
      // formatCardNumber may have handed the focus to the expiry if the number field had it; it is
      // given up here, and the delayed step there then moves to the security code.
      expirationTextField_->textField()->resignFirstResponder();
      expirationTextField_->showClearButton();
    }
  }
  if (cardNickNameTextField_) {
    const std::string nick = card->nickName.value_or("");
    cardNickNameTextField_->textField()->setText(nick);
    cardNickNameTextField_->setTextFieldText(nick);
    if (!nick.empty()) cardNickNameTextField_->showClearButton();
  }
  // These are the fields filled from the stored card. The security code is not among them, as
  // nothing is put into it here.
  for (const auto& field : {numberField(), expirationTextField_, cardNickNameTextField_}) {
    if (field) field->setLabelTitle(field->textFieldPlaceholder());
  }
  if (acceptPreferredStatusButton_) acceptPreferredStatusButton_->setSelected(card->isPreferredCard);
  // The two views exclude each other: a card that is already preferred shows its status, any other
  // card shows the offer to make it so.
  if (displayPreferredStatusView_) displayPreferredStatusView_->setHidden(!card->isPreferredCard);
  if (acceptPreferredStatusView_) acceptPreferredStatusView_->setHidden(card->isPreferredCard);
}

// Turns the number row into a read-only masked one. From then on the buffer is empty, so the
// checks of the form have to go by the saved card's brand, and
// areTextFieldsSameAsPrefilledUserInfo by lockedDigest_.
void QPaymentInstrumentViewController::lockSavedCardNumberRow() {
  auto record = QDataModel::sharedInstance()->enteredUserInfo();
  // The session record is consulted only for the first lock, and its values then replace those
  // that wipeCardNumber may just have set. A later call keeps what is already held.
  if (!cardRowLocked_ && record && record->cardNumberDigest && record->cardLastFour) {
    lockedDigest_ = *record->cardNumberDigest;
    lockedLastFour_ = *record->cardLastFour;
  }
  // Without the last four digits there is nothing to show, so the row stays open for typing and
  // the buffer is left alone.
  if (lockedLastFour_.empty()) return;
  QCardSecrets::wipe(creditCardBuffer_);
  // Set before the test for the field, so the row counts as locked even when its view is not
  // there.
  cardRowLocked_ = true;
  if (!cardNumberTextField_) return;
  cardNumberTextField_->setEditable(false);
  formatCardNumber(std::string(kMask) + lockedLastFour_);
  cardNumberTextField_->hideClearButton();
  // The number is gone from the buffer, so the brand comes from the selected card. If that brand
  // is unknown, the logos keep the look they had.
  auto card = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
  const QCardType type = QPaymentInstrumentManager::cardTypeFromCardBrandString(card ? card->cardBrand : std::nullopt);
  const std::pair<QCardType, std::shared_ptr<platform::ImageView>> logos[] = {
      {QCardTypeQuor, quorCardImageView_},
      {QCardTypeMasterCard, masterCardImageView_},
      {QCardTypeAmericanExpress, amexCardImageView_},
      {QCardTypeDiscover, discoverCardImageView_},
      {QCardTypeQuorOrbelin, quorOrbelinCardImageView_},
      {QCardTypeELO, eloCardImageView_}};
  for (const auto& [brand, logo] : logos) {
    if (logo && type != QCardTypeUnknown) logo->setAlpha(brand == type ? 1.0 : kDimmedValue);
  }
}

// Removes the typed number and leaves either a locked masked row or an empty field. With
// alsoRecord the copy in the session record goes too.
void QPaymentInstrumentViewController::wipeCardNumber(bool keepLockedRow, bool alsoRecord) {
  if (!creditCardBuffer_.empty() && keepLockedRow) {
    // Both values are derived from the buffer, so they must be taken before it is wiped below.
    lockedDigest_ = QCardSecrets::digestOfCardNumber(creditCardBuffer_);
    // Sixteen digits give the part from position 12. With fewer than four digits the whole buffer
    // is taken, and the subtraction cannot go below zero.
    lockedLastFour_ =
        creditCardBuffer_.substr(creditCardBuffer_.size() - std::min<std::size_t>(4, creditCardBuffer_.size()));
  }
  QCardSecrets::wipe(creditCardBuffer_);
  if (auto record = QDataModel::sharedInstance()->enteredUserInfo(); record && alsoRecord)
    QCardSecrets::wipe(record->cardNumber);
  if (keepLockedRow) {
    // A row that is already locked keeps its masked text; only an open one is blanked.
    lockSavedCardNumberRow();
  } else if (cardNumberTextField_ && !cardRowLocked_) {
    cardNumberTextField_->textField()->setText("");
    cardNumberTextField_->setTextFieldText("");
  }
}

}  // namespace quor
