// The address screen's life cycle, heading, the record gathered from and written into the form,
// the save with the routing of its answer, Back with its alerts, and the event-log steps.
#include <algorithm>

#include "flows/address/QAddAddressNotVerifiedViewController.h"
#include "flows/address/QAddAddressSuggestionsViewController.h"
#include "flows/address/QBaseAddressViewController.h"
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "records/QDataModel.h"
#include "records/QErrorCodes.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QAddressManager.h"
#include "text/QLocalizedString.h"
#include "text/UnicodeText.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QLoadingViewController.h"
#include "ui/QUIProtocol.h"

namespace quor {

namespace {

// Gives a separate record, so later edits of the form do not reach a snapshot or a request made
// from it. The verification status has a line of its own here, and saveAddress counts on it to
// send an override along with the address.
std::shared_ptr<QUserInputAddress> copyOf(const QUserInputAddress& address) {
  auto copy = std::make_shared<QUserInputAddress>();
  copy->assignFromUserInputAddress(address);
  copy->verificationStatus = address.verificationStatus;
  return copy;
}

// The phone as the form holds it: its digits (a stored "(21) 2222-3333" shows as 2122223333).
std::shared_ptr<QUserInputAddress> withPhoneDigits(const QUserInputAddress& address) {
  auto copy = copyOf(address);
  std::string digits;
  for (char c : address.phone.value_or(""))
    if (c >= '0' && c <= '9') digits += c;
  // An absent phone and one without a digit both become an empty string, so neither counts as a
  // change against the other.
  copy->phone = digits;
  return copy;
}

}  // namespace

// ---------------------------------------------------------------- loading

void QBaseAddressViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  auto me = selfAddressScreen();
  if (auto scroll = scrollView())
    scroll->setDelegate(
        std::static_pointer_cast<platform::ScrollViewDelegate>(std::static_pointer_cast<QViewController>(me)));
  registerForKeyboardNotifications();
  // The notification center keeps the block, so the block holds the screen weakly: a strong
  // pointer would keep a closed screen alive. A notice that comes after the screen has gone does
  // nothing.
  std::weak_ptr<QBaseAddressViewController> weak = me;
  platform::NotificationCenter::defaultCenter().addObserver(this, platform::kApplicationDidBecomeActiveNotification,
                                                            [weak](const platform::Notification&) {
                                                              if (auto self = weak.lock())
                                                                self->applicationDidBecomeActiveNotification();
                                                            });
  setupBasicView();

  setupFirstNameTextField();
  setupLastNameTextField();
  setupCEPFieldForBrazil();
  setupBrazilStreetNumberField();
  setupAddressLine1TextField();
  setupAddressLine2TextField();
  setupAddressLine3_SuburbTextField();
  setupCityTextField();
  setupSingaporeCityField();
  setupcityPaddingTextField();
  setupStateTextField();
  setupZipcodeTextField();
  setupPhoneNumberTextField();
  setupBrazilSteetComplement();
  setupPorlandStreetNumberTextField();
  setupCountryPickerView();
  setupGlobalButton();
  addKVO();
  statePicker = std::make_shared<QStatePicker>();
  if (stateOrProvincePicker) statePicker->setPicker(stateOrProvincePicker);

  initiateViewForCountry();
  setupViewForFlow();
  setupViewForCountry(selectedCountry_ ? selectedCountry_->countryEnum : QCountryUS);

  // Every field gets the selected country's string table, locale and country.
  const std::string code = selectedCountry_ ? selectedCountry_->shortCountryName.value_or("") : "";
  const std::string table = setStringTableForCountry(code);
  std::shared_ptr<QLocale> locale;
  // The SDK locale is copied because setQCountry below writes to it, and the shared object must
  // not take on this screen's country. With no SDK locale, or a copy of another type, a fresh
  // QLocale is used.
  if (auto sdk = QLocaleManager::sharedInstance()->sdkLocale())
    locale = std::dynamic_pointer_cast<QLocale>(sdk->copy());
  if (!locale) locale = std::make_shared<QLocale>();
  if (selectedCountry_) locale->setQCountry(*selectedCountry_);
  for (auto& view : allTextFields_) {
    auto field = getTextField(view);
    if (!field) continue;
    field->reset();
    field->updateWithNewLocale(locale, table);
    if (selectedCountry_) field->updateWithNewCountry(selectedCountry_, table);
  }
  SingaporeCityField->setTextFieldText("Singapore");
  setupContainers();

  setShowLeftNavBarButton(true);
  // The country code goes in before the snapshot on the next line. collectInformation writes the
  // same code when the form is gathered, so an untouched form does not look changed on Back just
  // because the record came without a country.
  address_->countryCode = code;
  savedAddress_ = copyOf(*address_);
  tryToRepopulateIrelandCounty();
  updateHeading();
}

// The labels get their English text here and are translated later: being in visibleFields_ is what
// makes viewWillAppear pass them the page's locale. A label left out of that list would not follow
// a change of language there.
void QBaseAddressViewController::setupBasicView() {
  const auto grey = platform::Color::rgba(0.8, 0.8, 0.8, 1);
  for (const auto& separator :
       {separatorForNames, separatorForStateZip, separatorForCityPaddingFieldField, separatorForBrazilStreetNumber})
    if (separator) separator->setBackgroundColor(grey);
  if (countryContainerViewTopBorderView)
    countryContainerViewTopBorderView->setBackgroundColor(platform::Color::rgb255(238, 238, 238));
  setConstant(contactLocationContainerViewHeightConstraintView, 0);
  if (contactLocationContainerView) contactLocationContainerView->setHidden(true);
  if (headingLabel) {
    headingLabel->setFont(QFontManager::SDKFont(17));
    headingLabel->setTextColor(platform::Color::rgba(0.2, 0.2, 0.2, 1));
    visibleFields_.push_back(headingLabel);
  }
  if (displayPreferredAddressLabel) {
    displayPreferredAddressLabel->setFont(QFontManager::SDKFont(12));
    displayPreferredAddressLabel->setContent("This is your preferred shipping address");
    visibleFields_.push_back(displayPreferredAddressLabel);
  }
  if (assignPreferredAddressLabel) {
    assignPreferredAddressLabel->setFont(QFontManager::SDKFont(12));
    assignPreferredAddressLabel->setContent("Preferred shipping address");
    visibleFields_.push_back(assignPreferredAddressLabel);
  }
}

// ---------------------------------------------------------------- heading and continue button

std::string QBaseAddressViewController::headingKey() const {
  // The edit flow decides before the billing flag, and the country counts only for a new shipping
  // address. With no country selected the code is empty, which gives the wording with "Your".
  if (isEditAddressFlow_) return "Edit Shipping Address";
  if (isBillingAddress_) return "Add Your Billing Address";
  const std::string code = selectedCountry_ ? selectedCountry_->shortCountryName.value_or("") : "";
  return code == "GB" || code == "IE" ? "Add Shipping Address" : "Add Your Shipping Address";
}

// Sets the untranslated key first and then has the locale update render it. The key depends on the
// selected country, so the heading needs this call again after the country changes.
void QBaseAddressViewController::updateHeading() {
  if (!headingLabel) return;
  headingLabel->setContent(headingKey());
  headingLabel->updateWithNewLocale(QLocaleManager::sharedInstance()->sdkLocale());
}

std::optional<std::string> QBaseAddressViewController::accessibilityScreenName() {
  return headingLabel ? headingLabel->text() : localized(headingKey());
}

void QBaseAddressViewController::enableNextButtonIfApplicable() {
  if (!globalContinueButton) return;
  // The form is valid when viewsWithInvalidInput has no entry. The "Yes" answer to saving changes
  // reads the button's state too, so this also decides whether the alert may save.
  const bool enabled = viewsWithInvalidInput().empty();
  globalContinueButton->setEnabled(enabled);
  globalContinueButton->setAccessibilityHint(enabled ? localized("Double tap to save address.") : std::string());
  updateNavBar();
}

void QBaseAddressViewController::globalButtonContinueAction() {
  if (globalContinueButton && !globalContinueButton->isEnabled()) return;
  doneButtonClicked();
}

void QBaseAddressViewController::doneButtonClicked() {
  QUOR_ASSERT_MAIN_THREAD();
  // Editing ends before the form is read, so whatever a field does on losing focus is done when
  // collectInformation looks at it. saveAddress sends address_ and not the fields, so collecting
  // has to come before it. The event is logged whether or not the save succeeds.
  view()->endEditing(true);
  collectInformation();
  saveAddress();
  sendZNTButtonClick(eventStep());
}

void QBaseAddressViewController::assignPreferredStatusButtonTouched() {
  if (assignPreferredAddressButton)
    assignPreferredAddressButton->setSelected(!assignPreferredAddressButton->isSelected());
}

// ---------------------------------------------------------------- appearing and leaving

void QBaseAddressViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  auto sdk = QLocaleManager::sharedInstance()->sdkLocale();
  // The texts are redone on the first appearance, when pageLocale_ is empty, and later when the
  // SDK's language code differs, for example after a switch from "en" to "pt" on another screen. A
  // change of country alone does not trigger it.
  if (sdk && (!pageLocale_ || pageLocale_->languageCode != sdk->languageCode)) {
    pageLocale_ = std::dynamic_pointer_cast<QLocale>(sdk->copy());
    for (const auto& view : visibleFields_) {
      if (auto ui = std::dynamic_pointer_cast<QUIProtocol>(view)) {
        ui->updateWithNewLocale(pageLocale_);
      } else if (auto suggested = std::dynamic_pointer_cast<QGlobalFormTextFieldSuggested>(view)) {
        suggested->updateWithNewLocale(pageLocale_);
      } else if (auto picker = std::dynamic_pointer_cast<QCountryPickerView>(view)) {
        picker->updateWithNewLocale(pageLocale_);
      }
    }
    if (auto footer = footerView()) footer->setupLocalizedText();
  }
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
  setShowRightNavBarButton(currentUserFlow_ == 0);
  updateNavBar();
  // The order matters: the fields are filled from the record, then error marks on trailing empty
  // ones are cleared, and then the button is set from the resulting form. Text gathered when the
  // screen was left comes back this way.
  populateFromAddress();
  resetErrorAfterViewReappearing();
  enableNextButtonIfApplicable();
  if (countryContainerView) {
    countryContainerView->hideCountryPicker();
    countryContainerView->setSelectedLocale(countryContainerView->selectedLocale());
  } else {
    updateHeading();
  }
  setCurrentAbondonScreenForZNT(eventStep());
  sendZNTScreenLoad(eventStep());
}

void QBaseAddressViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  if (autoStartEditing_)
    startEditing();
  else
    autoStartEditing_ = true;
  view()->setNeedsDisplay();
}

void QBaseAddressViewController::startEditing() {
  for (const auto& view : visibleTextFields()) {
    auto field = getTextField(view);
    if (!field || !field->textField()->isFirstResponder()) continue;
    if (!field->getVerifiedStatus()) {
      field->textField()->becomeFirstResponder();
      return;
    }
    field->textField()->resignFirstResponder();
  }
}

// Walks from the last visible field upwards and resets empty ones until it meets one with text.
// With the city filled and the postal code and phone below it empty, those two are reset and the
// walk stops at the city, so an empty last name further up keeps its error. The first address line
// is passed over: it is not reset and does not stop the walk.
void QBaseAddressViewController::resetErrorAfterViewReappearing() {
  const auto& fields = visibleTextFields();
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (*it == addressLine1TextField) continue;
    auto field = getTextField(*it);
    if (!field) continue;
    if (!field->textFieldText().empty()) break;
    field->reset();
  }
}

void QBaseAddressViewController::viewWillDisappear(bool animated) {
  QViewController::viewWillDisappear(animated);
  dismissKeyboard();
  // Typed text is kept in the record when another screen covers this one, and viewWillAppear puts
  // it back. After "No" to saving, the flag stops this once, or the discarded text would overwrite
  // the restored record.
  if (!leavingWithoutSaving_) collectInformation();
  leavingWithoutSaving_ = false;
  savedAddress_ = copyOf(*address_);
  if (countryContainerView) countryContainerView->setEditing(false);
}

void QBaseAddressViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  if (showLeftNavBarButton()) setLeftNavButtonTitle(localized("Back"));
}

void QBaseAddressViewController::setupAccessibilityOnView() {
  if (addButton) addButton->setAccessibilityLabel(localized("Add address line 2"));
  if (showLeftNavBarButton()) setLeftNavButtonAccessibilityHint(localized("Double tap to pop out of this screen."));
  if (displayPreferredAddressLabel)
    displayPreferredAddressLabel->setAccessibilityHint(localized("This is your preferred shipping address"));
  if (assignPreferredAddressLabel)
    assignPreferredAddressLabel->setAccessibilityHint(localized("Preferred shipping address"));
  if (assignPreferredAddressButton) {
    assignPreferredAddressButton->setAccessibilityLabel(localized("Preferred shipping address"));
    assignPreferredAddressButton->setAccessibilityHint(
        localized("Double tap if you want to choose this address as your preferred shipping address"));
  }
}

// ---------------------------------------------------------------- the record

void QBaseAddressViewController::collectInformation() {
  // The values go into a record that starts empty, so text in a field the present country hides is
  // left out, such as a Brazilian street number after a switch to another country.
  QUserInputAddress fresh;
  for (const auto& view : allTextFields_) {
    if (view->isHidden()) continue;
    auto field = getTextField(view);
    if (!field) continue;
    // A postal code is kept as shown, in its mask's form ("20040-020", "00-950"): the field's
    // country update makes its answer the unmasked text, which would store a second form of the
    // same code.
    const bool postalCode = field->observedKeyPath() == "postalCode";
    fresh.setValueForKeyPath(field->observedKeyPath(), postalCode ? field->textFieldText() : field->getAnswer());
  }
  // Letters typed in lower case are raised: "sw1a 1aa" is stored as "SW1A 1AA".
  if (fresh.postalCode) fresh.postalCode = UnicodeText::upperCased(*fresh.postalCode);
  fresh.countryCode = selectedCountry_ ? selectedCountry_->shortCountryName.value_or("") : "";
  // Runs after the fields, so a state the customer picked replaces the text field's value. An
  // untouched picker is ignored, since the row it happens to show would otherwise be stored as a
  // choice.
  if (stateOrProvincePicker && !stateOrProvincePicker->isHidden() && statePicker && statePicker->hasBeenSetByUser())
    fresh.stateProvinceCode = stateOrProvincePicker->displayLabelText();
  const bool displayed = displayPreferredAddressView && !displayPreferredAddressView->isHidden();
  fresh.isPreferredAddress = displayed || (assignPreferredAddressButton && assignPreferredAddressButton->isSelected());
  // The ID is not among the form's key paths, so it is carried over here. Without it saveAddress
  // would add a second address instead of updating this one.
  if (address_->addressID && !address_->addressID->empty()) fresh.addressID = address_->addressID;
  address_->assignFromUserInputAddress(fresh);
}

void QBaseAddressViewController::populateFromAddress() {
  const std::string code = address_->countryCode.value_or("");
  if (!code.empty() && countryContainerView && selectedCountry_ && selectedCountry_->shortCountryName != code)
    countryContainerView->setToSelectedLocaleFromCountryCode(code);
  for (const auto& view : allTextFields_) {
    auto field = getTextField(view);
    if (!field) continue;
    fillFromAddress(field);
  }
  // collectInformation leaves hidden fields out, so a second line that arrives filled has to be
  // opened, or the next save would drop it. The third line is opened for the same reason.
  if (addressLine2TextField->isHidden() && !addressLine2TextField->textFieldText().empty()) addButtonTapped();
  if (addressLine3_SuburbTextField->isHidden() && !addressLine3_SuburbTextField->textFieldText().empty())
    showAddressLine3TextField();
}

// Resets hidden fields as well but leaves address_ as it is, so the next viewWillAppear fills the
// fields from the record again.
void QBaseAddressViewController::clearPage() {
  for (const auto& view : allTextFields_) {
    if (auto field = getTextField(view)) field->reset();
  }
}

// Compares two records and does not look at the form, so collectInformation has to run first, as
// it does in backAction.
bool QBaseAddressViewController::addressChangedSinceLastSave() {
  // The phone field keeps digits only, so punctuation in a stored phone is no change of the
  // customer's; everything else compares as the address record does.
  return !withPhoneDigits(*savedAddress_)->isEqualTo(*withPhoneDigits(*address_));
}

// ---------------------------------------------------------------- save and routing

void QBaseAddressViewController::saveAddress() {
  QUOR_ASSERT_MAIN_THREAD();
  auto spinner = QLoadingViewController::sharedInstance();
  spinner->showSpinner();
  // A record that has an ID and is marked saved needs no request, as when
  // updateAddressFromSuggestion takes over a suggestion that is already saved. The spinner is
  // hidden here because the completion, which does so otherwise, will not run.
  if (address_->addressID && !address_->addressID->empty() && address_->saved) {
    spinner->hideSpinner();
    customizationAfterSuccess();
    return;
  }
  std::weak_ptr<QBaseAddressViewController> weak = selfAddressScreen();
  auto sent = std::static_pointer_cast<QAddress>(copyOf(*address_));
  auto manager = QAddressManager::sharedInstance();
  // A billing address goes through the shipping-address operations, which list and select what
  // they save: mended, the shipping list, selection and preference are put back for a billing one.
  struct ShippingState {
    std::vector<std::shared_ptr<QAddress>> list;
    std::shared_ptr<QAddress> selected, preferred;
    // Kept apart from the pointer, since an operation may change the flag inside the same object,
    // and putting the pointer back would not undo that.
    bool preferredFlag = false;
  };
  std::shared_ptr<ShippingState> keptShipping;
  if (isBillingAddress_) {
    auto preferred = manager->preferredShippingAddress();
    keptShipping =
        std::make_shared<ShippingState>(ShippingState{manager->shippingAddresses(), manager->selectedShippingAddress(),
                                                      preferred, preferred && preferred->isPreferredAddress});
  }
  auto completion = [weak, manager, keptShipping](const std::optional<platform::Error>& error,
                                                  const std::shared_ptr<QAddress>& returned, bool hasSuggestions) {
    QLoadingViewController::sharedInstance()->hideSpinner();
    // The shipping state is put back ahead of the tests below, so it is restored after an error
    // too, and also when the screen has already gone.
    if (keptShipping) {
      manager->setShippingAddresses(keptShipping->list);
      manager->setSelectedShippingAddress(keptShipping->selected);
      manager->setPreferredShippingAddress(keptShipping->preferred);
      if (keptShipping->preferred) keptShipping->preferred->isPreferredAddress = keptShipping->preferredFlag;
    }
    auto self = weak.lock();
    if (!self) return;
    if (error) {
      // An address that could not be verified gets a screen of its own, from which it may still be
      // used; other codes go to the common handler. Neither path marks the address as saved.
      if (error->code() == kQErrorAddressNotVerified)
        self->showAddressNotVerifiedScreen();
      else
        self->handleError(error);
      return;
    }
    if (!returned) return;
    self->savedAddress_ = copyOf(*self->address_);
    self->address_->assignQBaseAddress(*returned);
    // What the merchant accepts the address for goes with it to the card screen.
    self->address_->accepted = returned->accepted;
    self->address_->billingAccepted = returned->billingAccepted;
    // The address is not marked saved here, because the choice is still open. A chosen suggestion
    // comes back through updateAddressFromSuggestion, which calls saveAddress again.
    if (hasSuggestions) {
      self->showAddressVerificationScreen(returned, true);
      return;
    }
    // Set before the follow-up step, which may leave the screen. While this flag and the ID stand,
    // another saveAddress goes straight to that step without a request.
    self->address_->saved = true;
    self->customizationAfterSuccess();
  };
  if (address_->addressID && !address_->addressID->empty())
    manager->updateShippingAddressWithAddressObject(sent, completion);
  else
    manager->addShippingAddressWithAddressObject(sent, completion);
}

std::shared_ptr<QAddress> QBaseAddressViewController::savedAddressForHandOff() const {
  auto copy = address_->copyWithZone();
  copy->accepted = address_->accepted;
  copy->billingAccepted = address_->billingAccepted;
  return copy;
}

void QBaseAddressViewController::showAddressNotVerifiedScreen() {
  auto screen = std::make_shared<QAddAddressNotVerifiedViewController>();
  auto me = selfAddressScreen();
  screen->setCurrentUserFlow(currentUserFlow_);
  screen->setAddressObj(address_);
  screen->setQAddShippingAddressDelegate(std::static_pointer_cast<QAddShippingAddress>(me));
  screen->setAQAddAddressViewController(me);
  if (auto nav = navigationController()) nav->pushViewController(screen, false);
}

void QBaseAddressViewController::showAddressVerificationScreen(const std::shared_ptr<QAddress>& returned,
                                                               bool isSignUpFlow) {
  auto screen = std::make_shared<QAddAddressSuggestionsViewController>();
  auto me = selfAddressScreen();
  screen->setIsSignUpFlow(isSignUpFlow);
  screen->setShippingAddressesObj(returned);
  screen->setQAddShippingAddressDelegate(std::static_pointer_cast<QAddShippingAddress>(me));
  screen->setAQAddAddressViewController(me);
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void QBaseAddressViewController::getUserVerification() {
  // The override has to be in place before the save, because saveAddress sends a copy made at that
  // moment. The form is not gathered again here: the record goes out as it stands.
  address_->verificationStatus = QAddressOverrideSuggestion;
  saveAddress();
}

void QBaseAddressViewController::updateAddressFromSuggestion(const std::shared_ptr<QAddress>& chosen) {
  if (!chosen) return;
  // The fields are taken over one by one, so the customer's names and the address ID stay. With
  // the ID kept, an address being edited is updated and not added anew.
  address_->line1 = chosen->line1;
  address_->line2 = chosen->line2;
  // A suggestion carries no suburb or locality: the typed one stays (mended; copying it emptied it).
  if (chosen->line3 && !chosen->line3->empty()) address_->line3 = chosen->line3;
  address_->city = chosen->city;
  address_->stateProvinceCode = chosen->stateProvinceCode;
  address_->postalCode = chosen->postalCode;
  address_->countryCode = chosen->countryCode;
  address_->phone = chosen->phone;
  address_->verificationStatus = chosen->verificationStatus;
  address_->saved = chosen->saved;
  // The first line as the suggestion writes it replaces the typed parts.
  address_->line1Raw = chosen->line1;
  saveAddress();
}

// ---------------------------------------------------------------- Back and the alerts

void QBaseAddressViewController::backAction() {
  // Held for the whole call, since a pop can release the last other reference to this screen while
  // its code is still running.
  auto keep = selfAddressScreen();
  auto model = QDataModel::sharedInstance();
  if (!model->enteredUserInfo()) model->setEnteredUserInfo(std::make_shared<QEnteredUserInfo>());
  auto entered = model->enteredUserInfo();
  // The session is given the record itself and not a copy, so what is collected next shows there
  // too, and so does the return to the earlier values after "No".
  if (isBillingAddress_)
    entered->billingAddress = address_;
  else
    entered->shippingAddress = address_;
  collectInformation();

  auto ask = [this](std::int64_t tag, const std::string& message) {
    auto alert = std::make_shared<platform::AlertView>("", localized(message), selfPointer(), localized("No"),
                                                       std::vector<std::string>{localized("Yes")});
    alert->setTag(tag);
    setSharedAlertView(alert);
    alert->show();
  };
  auto popOrAsk = [&] {
    if (addressChangedSinceLastSave())
      ask(kSaveChangesAlertTag, "Save changes?");
    else if (auto nav = navigationController())
      nav->popViewControllerAnimated(true);
  };
  // Flow 1 asks about unsaved changes. Flow 2 does so while there is a screen to go back to; as
  // the only one in its stack it asks about cancelling the payment instead. Other flows pop
  // without a question, and the typed address stays in the session.
  if (currentUserFlow_ == 1) {
    popOrAsk();
  } else if (currentUserFlow_ == 2) {
    if (stackCount() > 1)
      popOrAsk();
    else
      ask(kCancelConfirmationAlertTag, "Are you sure you want to cancel the payment and go back?");
  } else if (auto nav = navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}

void QBaseAddressViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  QUOR_ASSERT_MAIN_THREAD();
  auto keep = selfAddressScreen();
  if (alertView.tag() == kCancelConfirmationAlertTag) {
    QViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
    return;
  }
  if (alertView.tag() == kSaveChangesAlertTag) {
    // The button is recognised by its translated title and not by its position, so this key has to
    // match the one backAction gives the alert.
    if (alertView.buttonTitleAtIndex(buttonIndex) == localized("No")) {
      // Mended: "No" leaves without saving and empties nothing. The record goes back to what was
      // last saved or shown, so the session keeps the earlier address; leaving collects nothing.
      address_->assignFromUserInputAddress(*savedAddress_);
      address_->verificationStatus = savedAddress_->verificationStatus;
      leavingWithoutSaving_ = true;
      if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    } else {
      // "Yes" saves only a valid form, so validity is worked out anew first. Nothing is popped
      // here: customizationAfterSuccess leaves the screen once the save has succeeded.
      enableNextButtonIfApplicable();
      if (globalContinueButton && globalContinueButton->isEnabled()) {
        doneButtonClicked();
      } else {
        const auto& invalid = viewsWithInvalidInput();
        auto notice = std::make_shared<platform::AlertView>(
            "",
            localized(invalid.size() == 1 ? "One entry is blank or contains an error"
                                          : "Several entries are blank or contain an error"),
            std::weak_ptr<platform::AlertViewDelegate>(), localized("OK"), std::vector<std::string>{});
        notice->show();
        // Only the first invalid view is marked. One that is not a text field has no label for the
        // message, so editing is ended instead.
        if (!invalid.empty()) {
          auto field = getTextField(invalid.front());
          if (field)
            field->setErrorOrTitleLabelToRealValue("Enter Value");
          else
            view()->endEditing(true);
        }
      }
    }
  }
  if (&alertView == sharedAlertView().get()) dismissSharedAlertView();
}

}  // namespace quor
