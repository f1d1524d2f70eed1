// Saving the card: the record built from the form, the add and update roads (from Continue and
// from the billing-address form), where the customer goes next, and the secrets wiped on the way.
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "flows/signin/QCreateAccountViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "records/QAddress.h"
#include "records/QCardSecrets.h"
#include "records/QDataModel.h"
#include "records/QEnteredUserInfo.h"
#include "records/QPaymentInstrument.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/analytics/ZNTLogger.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

// Turns the card form into a payment record and sends it to the shared payment instrument manager
// as an add or an update, then moves the customer on once the answer arrives. The submitting
// methods wipe the record's secrets right after handing it over, so the callbacks work with a
// record that no longer holds them. The flag successfullyAddedPI_ links the attempts: a successful
// save can set it, and later submissions in the enrolment read it to choose between skipping the
// save, updating and adding. The callbacks hold the screen weakly, because it may be gone before
// the service answers.
constexpr const char* kAddCardSuccessfulStep = "add_card_successful";

// One shared spinner serves all the roads here, so a callback has to hide it before any early
// return, or it would stay over whichever screen is showing.
std::shared_ptr<QLoadingViewController> overlay() { return QLoadingViewController::sharedInstance(); }

}  // namespace

// ---------------------------------------------------------------- records

std::shared_ptr<QPaymentInstrument> QPaymentInstrumentViewController::paymentInstrumentFromFormForAddPI() const {
  // The form's values are copied into a fresh record, so wiping that record later leaves
  // creditCardBuffer_ untouched and a failed save can be tried again without retyping the number.
  auto card = std::make_shared<QPaymentInstrument>();
  card->accountNumber = creditCardBuffer_;
  const std::string expiry = expiryText();
  // The expiry text is cut by position: two characters of month, one separator, two of year.
  // "08/27" gives month "08" and year "2027". An empty text gives two empty strings, which also
  // keeps a bare "20" from passing as a year.
  card->expirationMonth = expiry.empty() ? std::string() : platform::Utf16::substringTo(expiry, 2);
  card->expirationYear = expiry.empty() ? std::string() : "20" + platform::Utf16::substring(expiry, 3, 2);
  card->cvv = cvvText();
  card->nickName = nickNameText();
  card->cardBrand = QPaymentInstrumentManager::cardTypeString(creditCardBuffer_);
  card->cardType = "CREDIT";
  card->billingAddress = selectedBillingAddress_;
  // With no address chosen the id stays unset, and callers that pass card->billingAddressId on
  // send the manager an empty optional.
  card->billingAddressId = selectedBillingAddress_ ? selectedBillingAddress_->addressID : std::nullopt;
  card->isPreferredCard = acceptPreferredStatusButton_ && acceptPreferredStatusButton_->isSelected();
  return card;
}

// Starts from the add record, then takes from the selected instrument what the form does not
// decide: brand, type and id. The id ties the update to an existing card. With nothing selected,
// all three are left unset.
std::shared_ptr<QPaymentInstrument> QPaymentInstrumentViewController::paymentInstrumentFromFormForEditPI() const {
  auto manager = QPaymentInstrumentManager::sharedInstance();
  auto selected = manager->selectedPaymentInstrument();
  auto card = paymentInstrumentFromFormForAddPI();
  card->cardBrand = selected ? selected->cardBrand : std::nullopt;
  card->comboProcessMethodChanged = selected && selected->comboProcessMethodChanged;
  // A combo card whose processing method was changed takes the newly requested type; otherwise the
  // selected card's type is kept, replacing the "CREDIT" set by the add builder.
  card->cardType = card->comboProcessMethodChanged ? manager->requestedCardTypeForComboCard()
                                                   : (selected ? selected->cardType : std::nullopt);
  card->paymentInstrumentId = selected ? selected->paymentInstrumentId : std::nullopt;
  return card;
}

// Accepts null. Only the number and the security code are cleared; the address, id, expiry and the
// rest stay, so a callback can still pass the record on.
void QPaymentInstrumentViewController::wipeSecrets(const std::shared_ptr<QPaymentInstrument>& card) {
  if (!card) return;
  QCardSecrets::wipe(card->accountNumber);
  QCardSecrets::wipe(card->cvv);
}

void QPaymentInstrumentViewController::errorWhileAddorEditPISoClearCVV() {
  if (!cvvTextField_) return;
  cvvTextField_->textField()->setText("");
  cvvTextField_->setTextFieldText("");
  cvvTextField_->setErrorText("");
  cvvTextField_->setLabelTitle("");
  // The button follows the form: without its security code it is not complete.
  enableNextButtonIfApplicable();
}

// A save went through: the card counts as saved in this enrolment, the security code and the
// number leave the screen (the row shows the saved card's mask until the screen goes).
void QPaymentInstrumentViewController::saveSucceeded() {
  // From here on a changed form updates the saved card instead of adding another. Clearing
  // afterFreshIdentityLookup_ matters as well, because the shortcut for an unchanged form is
  // barred while it is set.
  successfullyAddedPI_ = true;
  afterFreshIdentityLookup_ = false;
  // The same fact is mirrored in the shared user record when there is one, so it is not held by
  // this screen alone.
  if (auto record = QDataModel::sharedInstance()->enteredUserInfo()) record->successfullyAddedPI = true;
  if (cvvTextField_) {
    cvvTextField_->textField()->setText("");
    cvvTextField_->setTextFieldText("");
  }
  wipeCardNumber(!editMode(), true);
}

// ---------------------------------------------------------------- next screens

void QPaymentInstrumentViewController::showCreateAccountScreen() {
  if (auto nav = navigationController())
    nav->pushViewController(std::make_shared<QCreateAccountViewController>(), true);
}

void QPaymentInstrumentViewController::showReviewAndContinueOnSuccessSignUp() {
  auto review = std::make_shared<QReviewAndContinueViewController>();
  // The key: the review screen looks it up as it shows it.
  review->setBannerMessage(std::string("Your Quor Riduvori account was created!"));
  if (auto nav = navigationController()) nav->pushViewController(review, true);
}

// ---------------------------------------------------------------- Continue with a chosen address

void QPaymentInstrumentViewController::addPaymentInstrumentForABillingAddress() {
  // A new customer who comes back after a save and presses Continue with nothing changed goes
  // straight on, with no request sent. All four conditions must hold: after a fresh identity
  // lookup, or with one edited field, the save runs. The comparison is made before
  // saveUserEnteredInfo, so this attempt's values are not recorded ahead of it.
  if (currentUserFlow_ == kNewCustomerFlow && !afterFreshIdentityLookup_ && successfullyAddedPI_ &&
      areTextFieldsSameAsPrefilledUserInfo()) {
    showCreateAccountScreen();
    return;
  }
  saveUserEnteredInfo();
  if (successfullyAddedPI_) {
    updatePaymentInstrument();  // no second card in one enrolment
    return;
  }
  overlay()->showSpinner();
  auto card = paymentInstrumentFromFormForAddPI();
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  auto manager = QPaymentInstrumentManager::sharedInstance();
  manager->addPaymentInstrument(
      card, card->billingAddressId,
      [weak](const std::optional<platform::Error>& error, const std::shared_ptr<QPaymentInstrument>&) {
        // The spinner is hidden before the weak pointer is checked, so it goes away even when the
        // screen no longer exists.
        overlay()->hideSpinner();
        auto s = weak.lock();
        if (!s) return;
        if (error) {
          s->errorWhileAddorEditPISoClearCVV();
          s->handleError(error);
          return;
        }
        // The saved state is set before any navigation, so a customer who returns to this screen
        // finds the flag already in place.
        s->saveSucceeded();
        auto cardManager = QPaymentInstrumentManager::sharedInstance();
        switch (s->currentUserFlow_) {
          case kFromReviewFlow:
            s->popOne(true);
            break;
          case kNewCustomerFlow:
            s->showCreateAccountScreen();
            // The emptiness check guards front(). The first card in the manager's list becomes the
            // preferred one, both marked and set.
            if (!cardManager->paymentInstruments().empty()) {
              auto first = cardManager->paymentInstruments().front();
              cardManager->markPreferredPaymentInstrument(first);
              cardManager->setPreferredPaymentInstrument(first);
            }
            break;
          default:
            if (auto nav = s->navigationController())
              nav->pushViewController(std::make_shared<QReviewAndContinueViewController>(), true);
            break;
        }
        // Runs after the navigation. The local shared pointer keeps the screen alive up to here,
        // even if the pop released the navigation stack's hold on it.
        s->sendZNTScreenLoad(kAddCardSuccessfulStep);
      });
  // The request is built: the number and security code leave the record at once.
  wipeSecrets(card);
}

// Also reached from Continue when a card was already saved in this enrolment. A new customer then
// moves on to account creation; in the other flows the screen is popped.
void QPaymentInstrumentViewController::updatePaymentInstrument() {
  overlay()->showSpinner();
  auto card = paymentInstrumentFromFormForEditPI();
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  QPaymentInstrumentManager::sharedInstance()->updatePaymentInstrument(
      card, card->billingAddressId,
      [weak](const std::optional<platform::Error>& error, const std::shared_ptr<QPaymentInstrument>&) {
        overlay()->hideSpinner();
        auto s = weak.lock();
        if (!s) return;
        if (error) {
          s->errorWhileAddorEditPISoClearCVV();
          s->handleError(error);
          return;
        }
        s->saveSucceeded();
        if (s->currentUserFlow_ == kNewCustomerFlow)
          s->showCreateAccountScreen();
        else
          s->popOne(true);
        s->sendZNTScreenLoad(kAddCardSuccessfulStep);
      });
  wipeSecrets(card);
}

// ---------------------------------------------------------------- the billing-address form's road

void QPaymentInstrumentViewController::addPIforBillingAddress(const std::shared_ptr<QAddress>& address) {
  auto card = isEditPaymentInstrumentFlow_ ? paymentInstrumentFromFormForEditPI() : paymentInstrumentFromFormForAddPI();
  card->billingAddress = address;
  // The saved address stays a candidate of this screen and the chosen one, whatever the card's
  // save answers: back on this screen after a failure, Continue tries again with it.
  if (address && address->addressID && !address->addressID->empty()) {
    // Only an address with a non-empty id is kept as the choice; one without an id still travels
    // on this card but leaves the earlier selection alone.
    savedBillingAddress_ = address;
    selectedBillingAddress_ = address;
  }
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  auto completion = [weak](const std::optional<platform::Error>& error, const std::shared_ptr<QPaymentInstrument>&) {
    overlay()->hideSpinner();
    auto s = weak.lock();
    if (!s) return;
    auto nav = s->navigationController();
    if (error) {
      // The customer is brought back to this screen first, without animation, and the error
      // follows 0.1 seconds later, so it is raised after the pop has been requested. The error is
      // copied because the callback's reference may not outlive the call.
      if (nav) nav->popToViewController(s, false);
      const auto failure = *error;
      s->later(0.1, [failure](QPaymentInstrumentViewController& screen) { screen.handleError(failure); });
      return;
    }
    if (!nav) return;
    // The destination is tried in order: a next screen if one is set, then a set previous screen,
    // and failing both a single step back.
    if (auto next = s->nextController()) {
      nav->pushViewController(next, false);
    } else if (auto previous = s->previousController()) {
      nav->popToViewController(previous, false);
    } else {
      nav->popViewControllerAnimated(false);
    }
  };
  const auto id = address ? address->addressID : std::nullopt;
  if (isEditPaymentInstrumentFlow_)
    updatePIForBillingAddressId(card, id, completion);
  else
    addPIForBillingAddressId(card, id, completion);
}

void QPaymentInstrumentViewController::addPIForBillingAddressId(const std::shared_ptr<QPaymentInstrument>& card,
                                                                const std::optional<std::string>& id,
                                                                SaveCompletion completion) {
  overlay()->showSpinner();
  if (currentUserFlow_ == kNewCustomerFlow && !afterFreshIdentityLookup_ && successfullyAddedPI_ &&
      areTextFieldsSameAsPrefilledUserInfo()) {
    // Nothing is sent on this path, so no callback will come: the spinner just shown and the
    // secrets in the record must be cleared here. The completion is not called, since the move to
    // account creation is made directly.
    overlay()->hideSpinner();
    wipeSecrets(card);
    showCreateAccountScreen();
    return;
  }
  saveUserEnteredInfo();
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  // The callback shares the same record that is wiped below, so the completion receives it without
  // number or security code. The completion is called even when the screen is gone; only the
  // screen's own upkeep is skipped.
  auto finish = [weak, card, completion](const std::optional<platform::Error>& error,
                                         const std::shared_ptr<QPaymentInstrument>&) {
    overlay()->hideSpinner();
    auto s = weak.lock();
    if (error) {
      if (s) s->errorWhileAddorEditPISoClearCVV();
      if (completion) completion(error, nullptr);
      return;
    }
    if (s) s->saveSucceeded();
    if (completion) completion(std::nullopt, card);
  };
  auto manager = QPaymentInstrumentManager::sharedInstance();
  if (!successfullyAddedPI_) {
    manager->addPaymentInstrument(card, id, finish);
  } else {
    // A card was already saved in this enrolment and the form changed: the saved card takes the
    // new values and the address (never a second card), and the road completes like an add.
    auto update = paymentInstrumentFromFormForEditPI();
    // The edit builder fills in the selected address, which can differ from the one just entered
    // when that has no id, so the address is carried over from the incoming record.
    update->billingAddress = card->billingAddress;
    manager->updatePaymentInstrument(update, id, finish);
    // This is a second record with its own copies of the secrets, so wiping the incoming card
    // alone would leave them behind.
    wipeSecrets(update);
  }
  wipeSecrets(card);
}

// Failures are dealt with inside the callback, which clears the security code, returns to this
// screen and shows the error. The completion therefore runs only after a successful save, and only
// while the screen exists.
void QPaymentInstrumentViewController::updatePIForBillingAddressId(const std::shared_ptr<QPaymentInstrument>& card,
                                                                   const std::optional<std::string>& id,
                                                                   SaveCompletion completion) {
  overlay()->showSpinner();
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  QPaymentInstrumentManager::sharedInstance()->updatePaymentInstrument(
      card, id,
      [weak, card, completion](const std::optional<platform::Error>& error,
                               const std::shared_ptr<QPaymentInstrument>&) {
        overlay()->hideSpinner();
        auto s = weak.lock();
        if (!s) return;
        auto nav = s->navigationController();
        if (error) {
          s->errorWhileAddorEditPISoClearCVV();
          if (nav) nav->popToViewController(s, false);
          s->handleError(error);
          return;
        }
        s->saveSucceeded();
        if (s->currentUserFlow_ == kNewCustomerFlow) {
          s->showCreateAccountScreen();
        } else {
          s->popToFirst<QReviewAndContinueViewController>(true);
        }
        if (completion) completion(std::nullopt, card);
      });
  wipeSecrets(card);
}

// Takes the whole address instead of an id and leaves the spinner to its caller. A failure is
// passed to the completion, not shown here.
void QPaymentInstrumentViewController::addPIForBillingAddress(const std::shared_ptr<QPaymentInstrument>& card,
                                                              const std::shared_ptr<QAddress>& address,
                                                              SaveCompletion completion) {
  if (currentUserFlow_ == kNewCustomerFlow && !afterFreshIdentityLookup_ && successfullyAddedPI_ &&
      areTextFieldsSameAsPrefilledUserInfo()) {
    wipeSecrets(card);
    showCreateAccountScreen();
    return;
  }
  saveUserEnteredInfo();
  if (successfullyAddedPI_) {
    wipeSecrets(card);
    return;
  }
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  QPaymentInstrumentManager::sharedInstance()->addPaymentInstrument(
      card, address,
      [weak, card, completion](const std::optional<platform::Error>& error,
                               const std::shared_ptr<QPaymentInstrument>&) {
        auto s = weak.lock();
        if (error) {
          if (s) s->errorWhileAddorEditPISoClearCVV();
          if (completion) completion(error, nullptr);
          return;
        }
        if (s) s->saveSucceeded();
        if (completion) completion(std::nullopt, card);
      });
  wipeSecrets(card);
}

// Like the add above, this sends the address itself. On failure the security code is cleared if
// the screen still exists, and the completion receives the error either way.
void QPaymentInstrumentViewController::updatePIWithNewBillingAddress(const std::shared_ptr<QPaymentInstrument>& card,
                                                                     const std::shared_ptr<QAddress>& address,
                                                                     SaveCompletion completion) {
  std::weak_ptr<QPaymentInstrumentViewController> weak = self();
  QPaymentInstrumentManager::sharedInstance()->updatePaymentInstrument(
      card, address,
      [weak, card, completion](const std::optional<platform::Error>& error,
                               const std::shared_ptr<QPaymentInstrument>&) {
        if (error) {
          if (auto s = weak.lock()) s->errorWhileAddorEditPISoClearCVV();
          if (completion) completion(error, nullptr);
          return;
        }
        if (completion) completion(std::nullopt, card);
      });
  wipeSecrets(card);
}

}  // namespace quor
