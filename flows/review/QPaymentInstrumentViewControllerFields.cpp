// The card form's fields: change requests of the expiry, security code and nickname, what each
// field shows, focus order, the checks and their error texts, the rule that enables Continue, and
// the typed values kept in the session record.
#include <algorithm>

#include "flows/review/QPaymentInstrumentViewController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "records/QCardSecrets.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QPaymentInstrument.h"
#include "services/QCardType.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/QLocalizedString.h"
#include "ui/QGlobalCTAButton.h"

namespace quor {

namespace {

// True for an empty text as well, so a caller that needs at least one digit must test for that
// itself.
bool allDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A missing field reads as an empty text, which lets the checks use the text without testing the
// pointer first.
std::string fieldTextOf(const std::shared_ptr<QGlobalFormTextField>& field) {
  return field ? field->textField()->storedText() : std::string();
}

}  // namespace

std::string QPaymentInstrumentViewController::expiryText() const { return fieldTextOf(expirationTextField_); }
std::string QPaymentInstrumentViewController::cvvText() const { return fieldTextOf(cvvTextField_); }
std::string QPaymentInstrumentViewController::nickNameText() const { return fieldTextOf(cardNickNameTextField_); }

// The length depends on the brand, and the brand comes from the selected card for a locked row,
// from the edited card in edit mode, and from the typed digits otherwise. An unknown brand gives
// 3.
std::size_t QPaymentInstrumentViewController::securityCodeLength() const {
  // A locked row has an empty buffer, so isAMEXCard could not find the brand from it.
  if (cardRowLocked_ && !editMode()) {
    auto saved = QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument();
    return QPaymentInstrumentManager::cardTypeFromCardBrandString(saved ? saved->cardBrand : std::nullopt) ==
                   QCardTypeAmericanExpress
               ? 4
               : 3;
  }
  return isAMEXCard(creditCardBuffer_) ? 4 : 3;
}

// ---------------------------------------------------------------- delegate answers

bool QPaymentInstrumentViewController::globalTextFieldWithTextFieldShouldChangeCharactersInRange(
    QGlobalFormTextField& field, platform::TextField& textField, platform::TextRange range,
    const std::string& replacement) {
  // Holds a reference to the controller until the method returns, whatever the calls below set
  // off.
  auto keep = self();
  // The number row is handled entirely apart from the others, because its digits live in the
  // buffer and not in the text of the field.
  if (&field == cardNumberTextField_.get()) return cardNumberShouldChange(range, replacement);
  hasAnyFieldChanged_ = true;
  const std::size_t current = platform::Utf16::length(textField.storedText());
  // The length the text would have after the change, in UTF-16 units like the range. With "12/"
  // and one character deleted it is 3 - 1 + 0 = 2. The inner minimum keeps the unsigned
  // subtraction from wrapping around.
  const std::size_t resulting = current - std::min(current, range.length) + platform::Utf16::length(replacement);
  bool accepted = false;
  if (&field == expirationTextField_.get()) {
    // Deleting only the slash would leave two digits, and updateViewForChangesInTextField would
    // put the slash straight back. So "12/" becomes "1" in one step, and accepted stays false
    // because the text is already changed.
    if (replacement.empty() && current == 3) {
      // Backspace after the slash takes the slash and the month's second digit.
      textField.setText(platform::Utf16::substringTo(textField.storedText(), 1));
      field.setTextFieldText(textField.storedText());
    } else {
      // A slash may be typed too; where it belongs is settled later in
      // updateViewForChangesInTextField. A deletion passes the character test, having no
      // characters.
      accepted = resulting <= static_cast<std::size_t>(kExpirationLengthPlusSlash) &&
                 (replacement.empty() || std::all_of(replacement.begin(), replacement.end(),
                                                     [](char ch) { return (ch >= '0' && ch <= '9') || ch == '/'; }));
    }
  } else if (&field == cvvTextField_.get()) {
    const std::size_t limit = securityCodeLength();
    // Only digits: a security code is digits, whatever is pasted.
    accepted = replacement.empty() || (allDigits(replacement) && resulting <= limit);
  } else if (&field == cardNickNameTextField_.get()) {
    // Any character is allowed in a nickname here; only the length is limited, and its content is
    // checked by checkOnCardholderNameField.
    accepted = resulting <= static_cast<std::size_t>(kCardNickNameNameLength);
  }
  if (accepted) {
    std::weak_ptr<QGlobalFormTextField> weakField =
        std::static_pointer_cast<QGlobalFormTextField>(field.shared_from_this());
    // The accepted change is made by the field after this method answers, so the new text can only
    // be read later. The weak pointer lets the field go away in the meantime.
    later(DELAY_TO_VALIDATE_THE_FIELD, [weakField](QPaymentInstrumentViewController& s) {
      if (auto f = weakField.lock()) s.updateViewForChangesInTextField(f);
    });
  }
  // Scheduled for a refused change as well, because the backspace over the slash alters the text
  // and still answers false.
  later(DELAY_TO_VALIDATE_THE_FIELD, [](QPaymentInstrumentViewController& s) { s.enableNextButtonIfApplicable(); });
  return accepted;
}

void QPaymentInstrumentViewController::globalTextFieldDidBeginEditing(QGlobalFormTextField& field,
                                                                      platform::TextField& textField) {
  setupKeyboard(std::static_pointer_cast<platform::TextField>(textField.shared_from_this()));
  auto scroll = scrollView();
  if (&field == cardNickNameTextField_.get()) {
    // The nickname is scrolled to after a short wait, to a point 4 above its frame. The scroll
    // view and the field are fetched again when the wait is over, since either may be gone by
    // then.
    later(0.3, [](QPaymentInstrumentViewController& s) {
      if (auto sv = s.scrollView(); sv && s.cardNickNameTextField_)
        sv->setContentOffset({0, s.cardNickNameTextField_->frame().y() - 4}, true);
    });
  } else {
    scrollTheViewToTop(scroll, field.shared_from_this());
  }
  adjustAppearanceForGlobalTextField(field, false);
}

void QPaymentInstrumentViewController::globalTextFieldDidEndEditing(QGlobalFormTextField& field,
                                                                    platform::TextField& textField) {
  // Leaving a field is what starts its checks: the flag set below makes later changes check at
  // once, so a customer typing into a field for the first time is not shown an error halfway.
  auto keep = self();
  if (ignoreFieldValidations_) return;
  if (hasTextFieldReachedMaxLength(field)) return;
  field.setTextFieldText(textField.storedText());
  auto shared = std::static_pointer_cast<QGlobalFormTextField>(field.shared_from_this());
  std::weak_ptr<QGlobalFormTextField> weakField = shared;
  later(DELAY_TO_VALIDATE_THE_FIELD, [weakField](QPaymentInstrumentViewController& s) {
    if (auto f = weakField.lock()) s.updateViewForChangesInTextField(f);
  });
  if (&field == cardNumberTextField_.get()) {
    cardNumberFieldContinuousValidation_ = true;
    checkOnCardNumberField();
    // Which security code is valid depends on the card's brand, so a changed number means checking
    // the code again. A code that is not empty also proves that its field exists, because
    // cvvText() is empty without one.
    if (!cvvText().empty()) {
      checkOnCVVField();
      cvvTextField_->updateUIForValidationForOperation(3);
    }
  } else if (&field == expirationTextField_.get()) {
    expirationFieldContinuousValidation_ = true;
    checkOnExpirationField();
  } else if (&field == cvvTextField_.get()) {
    cvvFieldContinuousValidation_ = true;
    checkOnCVVField();
  } else if (&field == cardNickNameTextField_.get()) {
    cardholderNameFieldContinuousValidation_ = true;
    checkOnCardholderNameField();
  }
  enableNextButtonIfApplicable();
  adjustAppearanceForGlobalTextField(field, true);
}

void QPaymentInstrumentViewController::globalTextFieldShouldClear(QGlobalFormTextField& field, platform::TextField&) {
  auto keep = self();
  hasAnyFieldChanged_ = true;
  field.textField()->setText("");
  field.setTextFieldText("");
  if (&field == cardNumberTextField_.get()) {
    // The buffer has to be emptied along with the text; otherwise the next key typed would be
    // added to the old digits and bring them back on screen.
    QCardSecrets::wipe(creditCardBuffer_);
    // Outside edit mode the empty number counts as a short prefix, so all logos turn bright again
    // and the error text is cleared.
    updateCardTypes(creditCardBuffer_);
  }
  std::weak_ptr<QGlobalFormTextField> weakField =
      std::static_pointer_cast<QGlobalFormTextField>(field.shared_from_this());
  later(DELAY_TO_VALIDATE_THE_FIELD, [weakField](QPaymentInstrumentViewController& s) {
    if (auto f = weakField.lock()) s.updateViewForChangesInTextField(f);
  });
}

bool QPaymentInstrumentViewController::globalTextFieldShouldReturn(QGlobalFormTextField& field,
                                                                   platform::TextField& textField) {
  auto keep = self();
  // The form alone decides: with the carousel on its add tile the form is complete while the
  // screen is not, and the return key is then the way to the billing-address form.
  if (&field != cardNickNameTextField_.get() || !isPaymentFormValidAndCompleted()) return false;
  textField.resignFirstResponder();
  const long count = static_cast<long>(addressListArray_.size());
  // An index equal to the count is the add tile, so return leads to the address form. With no
  // address listed it acts as Continue. With a listed address on show it only puts the keyboard
  // away.
  if (count > 0 && addressCarousel_ && addressCarousel_->currentIndex() == count) {
    pushBillingAddressScreen();
  } else if (count == 0) {
    nextButtonClicked();
  }
  return false;
}

// Gives the text field after the active one in the order number, expiry, security code, nickname.
// It returns null in edit mode, at the end of the chain, and where the neighbour is missing.
std::shared_ptr<platform::View> QPaymentInstrumentViewController::getNextTextField(
    const std::shared_ptr<platform::View>& active) {
  if (editMode() || !active) return nullptr;
  const std::shared_ptr<QGlobalFormTextField> chain[] = {numberField(), expirationTextField_, cvvTextField_,
                                                         cardNickNameTextField_};
  // The loop stops one short of the end, so chain[i + 1] stays inside the array.
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    if (chain[i] && chain[i]->textField() == active && chain[i + 1]) return chain[i + 1]->textField();
  }
  return nullptr;
}

// The mirror of getNextTextField: it starts at the second field, as nothing comes before the
// first. The two chains must list the same order.
std::shared_ptr<platform::View> QPaymentInstrumentViewController::getPreviousTextField(
    const std::shared_ptr<platform::View>& active) {
  if (editMode() || !active) return nullptr;
  const std::shared_ptr<QGlobalFormTextField> chain[] = {numberField(), expirationTextField_, cvvTextField_,
                                                         cardNickNameTextField_};
  for (std::size_t i = 1; i < std::size(chain); ++i) {
    if (chain[i] && chain[i]->textField() == active && chain[i - 1]) return chain[i - 1]->textField();
  }
  return nullptr;
}

void QPaymentInstrumentViewController::adjustAppearanceForGlobalTextField(QGlobalFormTextField& field,
                                                                          bool endEditing) {
  const std::int32_t style = endEditing ? 2 : 1;
  // Each change of focus also touches the borders of neighbouring fields, so nothing is drawn
  // unless all four are there.
  if (!expirationTextField_ || !cvvTextField_ || !cardNumberTextField_ || !cardNickNameTextField_) return;
  if (&field == expirationTextField_.get()) {
    expirationTextField_->showHideRightBorder(1);
    cvvTextField_->showHideLeftBorder(2);
    // Expiry and security code get the same footer style together, whichever of the two is active.
    expirationTextField_->showHideFooterBorder(style);
    cvvTextField_->showHideFooterBorder(style);
  } else if (&field == cvvTextField_.get()) {
    // The reverse of the expiry's case: the active field's facing border gets 1 and the
    // neighbour's gets 2.
    expirationTextField_->showHideRightBorder(2);
    cvvTextField_->showHideLeftBorder(1);
    expirationTextField_->showHideFooterBorder(style);
    cvvTextField_->showHideFooterBorder(style);
    cvvTextField_->setSecretField(true);
  }
  // All header borders are reset first, and the branch below then changes only those under the
  // active field. Without the reset, the look of the previously active field would remain.
  for (const auto& f : {numberField(), expirationTextField_, cvvTextField_, cardNickNameTextField_})
    f->showHideHeaderBorder(1);
  if (!endEditing) {
    // Expiry and security code are the fields that follow the number, so both of their headers
    // change with it; for either of those two it is the nickname's header.
    if (&field == cardNumberTextField_.get()) {
      expirationTextField_->showHideHeaderBorder(2);
      cvvTextField_->showHideHeaderBorder(2);
    } else if (&field == expirationTextField_.get() || &field == cvvTextField_.get()) {
      cardNickNameTextField_->showHideHeaderBorder(2);
      if (&field == expirationTextField_.get()) cardNumberTextField_->showHideFooterBorder(2);
    }
  }
}

// ---------------------------------------------------------------- showing a change

void QPaymentInstrumentViewController::updateViewForChangesInTextField(
    const std::shared_ptr<QGlobalFormTextField>& field) {
  // Runs a moment after a change or after editing ends, and also when the form is refilled. It
  // tidies the text, checks fields that were left once already, and moves the focus on when a
  // field is full.
  if (!field) return;
  auto input = field->textField();
  if (field == cardNumberTextField_) {
    // Before the field has been left for the first time there is nothing to do here: the typing
    // itself is shown by cardNumberShouldChange.
    if (!cardNumberFieldContinuousValidation_) return;
    checkOnCardNumberField();
    field->setTextFieldText(input->storedText());
  } else if (field == expirationTextField_) {
    std::string text = input->storedText();
    // Two digits get their slash at once: "12" becomes "12/".
    if (text.size() == 2) {
      text += "/";
      input->setText(text);
    } else if (text.size() > 2 && text[2] != '/') {
      text.insert(2, "/");
      if (text.size() > static_cast<std::size_t>(kExpirationLengthPlusSlash))
        text.resize(static_cast<std::size_t>(kExpirationLengthPlusSlash));
      input->setText(text);
    }
    if (expirationFieldContinuousValidation_) checkOnExpirationField();
    // Moves to the security code only if the customer is in the expiry field, so a refill from the
    // record does not trigger the move.
    if (text.size() == static_cast<std::size_t>(kExpirationLengthPlusSlash) && input->isFirstResponder() &&
        cvvTextField_)
      cvvTextField_->textField()->becomeFirstResponder();
    field->setTextFieldText(text);
  } else if (field == cvvTextField_) {
    if (cvvFieldContinuousValidation_) checkOnCVVField();
    // Worked out at each change, because the code's full length follows the brand and the number
    // may have been edited in between.
    const std::size_t full = securityCodeLength();
    if (input->storedText().size() == full && input->isFirstResponder() && cardNickNameTextField_)
      cardNickNameTextField_->textField()->becomeFirstResponder();
    field->setTextFieldText(input->storedText());
  } else if (field == cardNickNameTextField_) {
    if (!cardholderNameFieldContinuousValidation_) return;
    checkOnCardholderNameField();
    field->setTextFieldText(input->storedText());
  }
}

// ---------------------------------------------------------------- checks

void QPaymentInstrumentViewController::checkOnCardNumberField() {
  // In a locked row or in edit mode the buffer does not hold the number shown, so checking it
  // would report a missing number for a card that is there.
  if (!cardNumberTextField_ || cardRowLocked_ || editMode()) return;
  std::string error;
  // The checks go from missing to malformed to not accepted, and the first that fails gives the
  // text. When all pass, the empty text clears an earlier error.
  if (creditCardBuffer_.empty()) {
    error = localized("Enter card number");
  } else if (!QPaymentInstrumentManager::isCardNumberFieldValid(creditCardBuffer_)) {
    error = localized("Invalid card number");
  } else if (!QPaymentInstrumentManager::isCardBrandFromCardNumberSupportedByMerchant(creditCardBuffer_)) {
    auto name = QPaymentInstrumentManager::cardBrandDisplayText(QPaymentInstrumentManager::cardType(creditCardBuffer_));
    // A valid number of no known brand: say plainly that the card is not accepted.
    error = name ? localized(*name) + localized(" is not accepted by this merchant.")
                 : localized("This card is not accepted by this merchant.");
  }
  cardNumberTextField_->setErrorText(error);
}

void QPaymentInstrumentViewController::checkOnExpirationField() {
  // The empty error set at the end when the date is valid is what removes an earlier message, so
  // the last call must not be skipped.
  if (!expirationTextField_) return;
  const std::string text = expiryText();
  std::string error;
  if (text.empty())
    error = localized("Enter date");
  else if (!QPaymentInstrumentManager::isExpirationFieldValid(text))
    error = localized("Invalid date");
  expirationTextField_->setErrorText(error);
}

void QPaymentInstrumentViewController::checkOnCVVField() {
  if (!cvvTextField_) return;
  const std::string text = cvvText();
  std::string error;
  if (text.empty()) {
    error = localized("Enter security code");
  } else {
    bool valid = false;
    // The code is judged against the edited card's brand, then the saved card's brand for a locked
    // row, and only otherwise against the typed number. isPaymentFormValidAndCompleted uses the
    // same order, so message and button agree.
    if (auto card = editedCard())
      valid = QPaymentInstrumentManager::isCVVFieldValidForCardBrand(text, card->cardBrand);
    else if (cardRowLocked_)
      valid = QPaymentInstrumentManager::isCVVFieldValidForCardBrand(
          text, QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument()
                    ? QPaymentInstrumentManager::sharedInstance()->selectedPaymentInstrument()->cardBrand
                    : std::nullopt);
    else
      valid = QPaymentInstrumentManager::isCVVFieldValidForCardNumber(text, creditCardBuffer_);
    if (!valid) error = localized("Invalid security code");
  }
  cvvTextField_->setErrorText(error);
}

void QPaymentInstrumentViewController::checkOnCardholderNameField() {
  // The validity rule decides about an empty nickname here, whereas isPaymentFormValidAndCompleted
  // lets an empty one pass without asking it.
  if (!cardNickNameTextField_) return;
  cardNickNameTextField_->setErrorText(
      QPaymentInstrumentManager::isCardNickNameFieldValid(nickNameText()) ? "" : localized("Invalid nick name"));
}

// Answers true for the nickname alone; the other fields get false whatever their length.
bool QPaymentInstrumentViewController::hasTextFieldReachedMaxLength(const QGlobalFormTextField& field) const {
  return &field == cardNickNameTextField_.get() &&
         platform::Utf16::length(nickNameText()) >= static_cast<std::size_t>(kCardNickNameNameLength);
}

// Checks only the fields whose flag is set, so a field not yet visited shows no error. The
// security code is not among them.
void QPaymentInstrumentViewController::validateAllPaymentFields() {
  if (cardNumberFieldContinuousValidation_ && cardNumberTextField_) {
    checkOnCardNumberField();
    cardNumberTextField_->updateUIForValidationForOperation(4);
  }
  if (expirationFieldContinuousValidation_ && expirationTextField_) {
    checkOnExpirationField();
    expirationTextField_->updateUIForValidationForOperation(4);
  }
  if (cardholderNameFieldContinuousValidation_ && cardNickNameTextField_) {
    checkOnCardholderNameField();
    cardNickNameTextField_->updateUIForValidationForOperation(4);
  }
  enableNextButtonIfApplicable();
}

// ---------------------------------------------------------------- completeness

bool QPaymentInstrumentViewController::isPaymentFormValidAndCompleted() const {
  using M = QPaymentInstrumentManager;
  // The nickname is optional: empty passes, but one that was typed must be valid.
  const std::string nick = nickNameText();
  if (!nick.empty() && !M::isCardNickNameFieldValid(nick)) return false;
  if (!M::isExpirationFieldValid(expiryText())) return false;
  // For a stored card the digits are not at hand, so only its brand and the entered code can be
  // checked. A newly typed card takes the branch that returns early and tests number, brand and
  // code from the buffer.
  std::optional<std::string> brand;
  if (auto card = editedCard()) {
    brand = card->cardBrand;
  } else if (cardRowLocked_) {
    // The saved card's number was checked when it was saved.
    auto saved = M::sharedInstance()->selectedPaymentInstrument();
    brand = saved ? saved->cardBrand : std::nullopt;
  } else {
    return M::isCardNumberFieldValid(creditCardBuffer_) &&
           M::isCardBrandFromCardNumberSupportedByMerchant(creditCardBuffer_) &&
           M::isCVVFieldValidForCardNumber(cvvText(), creditCardBuffer_);
  }
  // The brand of a stored card is checked against the merchant too: having been saved before does
  // not mean it is accepted here.
  return M::isCardBrandSupportedByMerchant(brand) && M::isCVVFieldValidForCardBrand(cvvText(), brand);
}

// Adds the address to the rule for the form. If either of the two address views is hidden, no
// address is asked for; otherwise the carousel must stand on an accepted one.
bool QPaymentInstrumentViewController::isPaymentMethodScreenValidandCompleted() const {
  if (!isPaymentFormValidAndCompleted()) return false;
  if ((billingAddressHolderView_ && billingAddressHolderView_->isHidden()) ||
      (addressHolderView_ && addressHolderView_->isHidden()))
    return true;
  return validItemInAddressCarousel_;
}

// Recomputes the button from the present state of the whole screen, so it can be called after any
// change and in any order.
void QPaymentInstrumentViewController::enableNextButtonIfApplicable() {
  if (!continueButton_) return;
  const bool enabled = isPaymentMethodScreenValidandCompleted();
  continueButton_->setEnabled(enabled);
  continueButton_->setAccessibilityHint(enabled ? localized("Double tap to proceed.") : std::string());
  const std::string title = localized(editMode() ? "Update & Continue" : "Continue");
  // The title is set for both states, so it reads the same whether the button is enabled or not.
  continueButton_->setTitle(title, platform::kControlStateNormal);
  continueButton_->setTitle(title, platform::kControlStateDisabled);
  updateNavBar();
}

// ---------------------------------------------------------------- focus and prefill

void QPaymentInstrumentViewController::setupActiveField() {
  // Puts the focus on the first field that still needs input. All four fields have to exist, as
  // the delayed step uses them without testing again.
  if (!cardNumberTextField_ || !expirationTextField_ || !cvvTextField_ || !cardNickNameTextField_) return;
  const std::string number = cardNumberTextField_->textField()->storedText();
  if (number.empty() && expiryText().empty() && cvvText().empty() && nickNameText().empty()) {
    // A locked number row cannot be typed into, so it is not given the focus.
    if (!cardRowLocked_) cardNumberTextField_->textField()->becomeFirstResponder();
    return;
  }
  later(0.01, [](QPaymentInstrumentViewController& s) {
    std::shared_ptr<QGlobalFormTextField> target;
    // The lengths are those of the text on screen, spaces and slash included. A full number shows
    // as 17 or 19 characters and so passes, while an expiry such as "12/3" with 4 characters
    // counts as unfinished.
    if (platform::Utf16::length(s.cardNumberTextField_->textField()->storedText()) <= 15 && !s.cardRowLocked_)
      target = s.cardNumberTextField_;
    else if (platform::Utf16::length(s.expiryText()) <= 4)
      target = s.expirationTextField_;
    else if (platform::Utf16::length(s.cvvText()) < 3)
      target = s.cvvTextField_;
    else if (s.nickNameText().empty())
      target = s.cardNickNameTextField_;
    // When every field is filled far enough there is no target and the focus stays where it is.
    if (target) target->textField()->becomeFirstResponder();
  });
}

// Refills the form from the session record and leaves the focus on the first gap. A locked number
// row is not overwritten.
void QPaymentInstrumentViewController::importUserInformation(const std::shared_ptr<QEnteredUserInfo>& info) {
  if (!info) return;
  // Tells the later steps whether the number is settled. A locked row counts as settled, so the
  // focus may go on to the expiry or the security code.
  bool complete = cardRowLocked_;
  if (info->cardNumber && !info->cardNumber->empty() && !cardRowLocked_ && cardNumberTextField_) {
    std::string digits;
    for (char ch : *info->cardNumber) {
      if (ch >= '0' && ch <= '9') digits += ch;
    }
    // The old digits are wiped before the new ones are assigned, so they are not just overwritten.
    QCardSecrets::wipe(creditCardBuffer_);
    creditCardBuffer_ = digits;
    formatCardNumber(creditCardBuffer_);
    updateCardTypes(creditCardBuffer_);
    // Set before the update below, which for the number field returns at once while the flag is
    // false. This way a wrong refilled number shows its error immediately.
    cardNumberFieldContinuousValidation_ = true;
    cardNumberTextField_->showClearButton();
    updateViewForChangesInTextField(cardNumberTextField_);
    complete = creditCardBuffer_.size() >= kCreditCardLength;
    if (!complete) cardNumberTextField_->textField()->becomeFirstResponder();
  }
  if (expirationTextField_) {
    if (!info->expirationDate || info->expirationDate->empty()) {
      // The focus goes to the empty expiry only if the number is settled; otherwise it would be
      // taken away from the number field.
      if (complete) expirationTextField_->textField()->becomeFirstResponder();
    } else {
      expirationTextField_->textField()->setText(*info->expirationDate);
      expirationTextField_->setTextFieldText(*info->expirationDate);
      expirationFieldContinuousValidation_ = true;
      expirationTextField_->showClearButton();
      // Also puts in the slash if the recorded date was kept without one.
      updateViewForChangesInTextField(expirationTextField_);
      if (complete && cvvTextField_) cvvTextField_->textField()->becomeFirstResponder();
    }
  }
  if (cardNickNameTextField_ && info->cardNickName && !info->cardNickName->empty()) {
    cardNickNameTextField_->textField()->setText(*info->cardNickName);
    cardNickNameTextField_->setTextFieldText(*info->cardNickName);
    cardNickNameTextField_->showClearButton();
    updateViewForChangesInTextField(cardNickNameTextField_);
  }
  // The security code is never refilled: the record has none.
  validateAllPaymentFields();
}

// ---------------------------------------------------------------- typed values

std::shared_ptr<QEnteredUserInfo> QPaymentInstrumentViewController::saveUserEnteredInfo() {
  // Writes the form into the session record, creating it when there is none. The number and the
  // security code are kept as digests, which is enough for areTextFieldsSameAsPrefilledUserInfo to
  // notice a change.
  auto model = QDataModel::sharedInstance();
  auto record = model->enteredUserInfo();
  if (!record) {
    record = std::make_shared<QEnteredUserInfo>();
    model->setEnteredUserInfo(record);
  }
  if (cardRowLocked_) {
    // The buffer of a locked row is empty, so the digest and last four digits kept at locking are
    // used. The full number is wiped, since the card has been saved.
    record->cardNumberDigest = lockedDigest_;
    record->cardLastFour = lockedLastFour_;
    QCardSecrets::wipe(record->cardNumber);
  } else if (!creditCardBuffer_.empty()) {
    record->cardNumberDigest = QCardSecrets::digestOfCardNumber(creditCardBuffer_);
    record->cardLastFour =
        creditCardBuffer_.substr(creditCardBuffer_.size() - std::min<std::size_t>(4, creditCardBuffer_.size()));
    // The number itself only until a card is saved, and only where the customer can come back to
    // a refilled form (enrolment, or the address step before the card): never from the review.
    QCardSecrets::wipe(record->cardNumber);
    if (!successfullyAddedPI_ && currentUserFlow_ != kFromReviewFlow) record->cardNumber = creditCardBuffer_;
  } else {
    // With no number typed, the number, its digest and the last four digits all go together; a
    // leftover digest would describe a card that is no longer in the form.
    QCardSecrets::wipe(record->cardNumber);
    record->cardNumberDigest.reset();
    record->cardLastFour.reset();
  }
  record->securityCodeDigest = QCardSecrets::digestOfSecurityCode(cvvText());
  record->expirationDate = expiryText();
  record->cardNickName = nickNameText();
  return record;
}

// Compares the form with what saveUserEnteredInfo last recorded. The digest has to be derived the
// same way in both places, or an unchanged form would look changed.
bool QPaymentInstrumentViewController::areTextFieldsSameAsPrefilledUserInfo() const {
  auto record = QDataModel::sharedInstance()->enteredUserInfo();
  // Without a recorded digest there is nothing to compare with, so the form counts as changed.
  if (!record || !record->cardNumberDigest) return false;
  const std::string digest = cardRowLocked_              ? lockedDigest_
                             : creditCardBuffer_.empty() ? std::string()
                                                         : QCardSecrets::digestOfCardNumber(creditCardBuffer_);
  // The security code counts too: a corrected code must reach the service.
  return digest == *record->cardNumberDigest && expiryText() == record->expirationDate.value_or("") &&
         nickNameText() == record->cardNickName.value_or("") &&
         record->securityCodeDigest == QCardSecrets::digestOfSecurityCode(cvvText());
}

// Replaces only a number the record already holds and does not add one. The decision about when a
// number may be kept stays with saveUserEnteredInfo.
void QPaymentInstrumentViewController::replaceUserEnteredCardNumberIfApplicable(const std::string& number) {
  auto record = QDataModel::sharedInstance()->enteredUserInfo();
  if (record && record->cardNumber && !record->cardNumber->empty()) {
    // The old number goes through the wipe before the new one is assigned.
    QCardSecrets::wipe(record->cardNumber);
    record->cardNumber = number;
  }
}

}  // namespace quor
