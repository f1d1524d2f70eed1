/*
 * Sets up the text fields, country picker and buttons of an address form whose rules and formats
 * can follow the country. Each field set-up gives one field its rule, formatter and keyboard, ties
 * it to a key path of the address record and enters it in the form's lists. The record is filled
 * from the caller's address, and fields read it by key path through addressReader().
 * setupContainers() then derives the shown and the must-fill fields from allTextFields_. The
 * initialiser has to run before the set-ups because it empties the lists they append to, and the
 * outlets must be bound by then because the set-ups use them directly.
 */
#include "flows/address/QBaseAddressViewController.h"

#include <algorithm>

#include "platform/ui/LayoutBinder.h"
#include "records/QLocaleManager.h"
#include "services/QAddressManager.h"
#include "text/QFieldInputFactories.h"
#include "text/QFieldRules.h"
#include "text/QLocalizedString.h"
#include "text/QPostProcessor.h"

namespace quor {

namespace {

using platform::AutocapitalizationType;
using platform::KeyboardType;
using platform::ReturnKeyType;

// Builds a formatter without a pattern: the first argument is nullopt where the CEP field passes
// "*****-***". Only the maximum length and the trimmed characters differ between its callers.
std::shared_ptr<QGlobalTextFieldFormatter> plainFormatter(std::int64_t maxLength, const std::string& trimmed = " ") {
  return std::make_shared<QGlobalTextFieldFormatter>(std::nullopt, maxLength, 0, std::nullopt, trimmed);
}

QGlobalFormTextField2::TextBlock trimmedAnswer() { return QPostProcessor::trimFunction(" "); }

}  // namespace

QBaseAddressViewController::QBaseAddressViewController() : QViewController("QBaseAddressViewController") {}

// Creates the screen through make_shared because the field set-ups later call shared_from_this(),
// which needs a shared_ptr that already owns the object.
std::shared_ptr<QBaseAddressViewController> QBaseAddressViewController::initAsBillingAddress(
    bool billing, const std::shared_ptr<QBaseAddress>& address, LocaleList countries,
    std::shared_ptr<QLocale> selected) {
  auto screen = std::make_shared<QBaseAddressViewController>();
  screen->initAsBillingAddressWithAddressObj(billing, address, std::move(countries), std::move(selected));
  return screen;
}

// Puts the form's state back to its start for one address. It touches no outlet, so it can run
// before the layout is bound.
void QBaseAddressViewController::initAsBillingAddressWithAddressObj(bool billing,
                                                                    const std::shared_ptr<QBaseAddress>& address,
                                                                    LocaleList countries,
                                                                    std::shared_ptr<QLocale> selected) {
  isBillingAddress_ = billing;
  // Flow 1 makes setupViewForFlow() choose the sign-in set-up; flow 0 would choose sign-up.
  currentUserFlow_ = 1;
  // A new record is made on each call, so nothing from an earlier address remains. With a null
  // address it stays as constructed.
  address_ = std::make_shared<QUserInputAddress>();
  if (address) {
    // A full QAddress is assigned directly. A plain QBaseAddress first goes through a temporary
    // QAddress, because the record is filled from that type.
    if (auto full = std::dynamic_pointer_cast<QAddress>(address)) {
      address_->assignfromAddress(*full);
    } else {
      QAddress plain;
      plain.assignQBaseAddress(*address);
      address_->assignfromAddress(plain);
    }
  }
  // An empty list is accepted here: setupCountryPickerView() replaces it with the locale manager's
  // list.
  acceptedCountryArray_ = std::move(countries);
  initialSelectedCountry_ = std::move(selected);
  autoStartEditing_ = true;
  // The set-ups only append to these lists, so without clearing them a second initialisation would
  // list fields twice.
  mutableViewsWithInvalidInput().clear();
  allTextFields_.clear();
  visibleFields_.clear();
}

// Outlets are matched by name, so each string has to equal the name used in the layout. The code
// below tests some of them for null, such as addButton, countryContainerView and
// globalContinueButton, and works without them.
void QBaseAddressViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  b.outlet("firstNameTextField", firstNameTextField);
  b.outlet("lastNameTextField", lastNameTextField);
  b.outlet("CEPFieldForBrazil", CEPFieldForBrazil);
  b.outlet("brazilStreetNumber", brazilStreetNumber);
  b.outlet("brazilStreetComplement", brazilStreetComplement);
  b.outlet("addressLine1TextField", addressLine1TextField);
  b.outlet("porlandStreetNumberTextField", porlandStreetNumberTextField);
  b.outlet("addressLine2TextField", addressLine2TextField);
  b.outlet("addressLine3_SuburbTextField", addressLine3_SuburbTextField);
  b.outlet("cityTextField", cityTextField);
  b.outlet("SingaporeCityField", SingaporeCityField);
  b.outlet("cityPaddingTextField", cityPaddingTextField);
  b.outlet("stateTextField", stateTextField);
  b.outlet("zipCodeTextField", zipCodeTextField);
  b.outlet("phoneNumberTextField", phoneNumberTextField);
  b.outlet("addButton", addButton);
  b.outlet("stateOrProvincePicker", stateOrProvincePicker);
  b.outlet("globalContinueButton", globalContinueButton);
  b.outlet("preferredAddressView", preferredAddressView);
  b.outlet("assignPreferredAddressButton", assignPreferredAddressButton);
  b.outlet("separatorForBrazilStreetNumber", separatorForBrazilStreetNumber);
  b.outlet("separatorForCityPaddingFieldField", separatorForCityPaddingFieldField);
  b.outlet("separatorForStateZip", separatorForStateZip);
  b.outlet("CEPFieldHeightConstraint", CEPFieldHeightConstraint);
  b.outlet("addressLine2ViewHeightConstraint", addressLine2ViewHeightConstraint);
  b.outlet("addressLine3_SuburbViewHeightConstraint", addressLine3_SuburbViewHeightConstraint);
  b.outlet("brazilStreetComplementHeightConstraint", brazilStreetComplementHeightConstraint);
  b.outlet("cityTextFieldHeightConstraint", cityTextFieldHeightConstraint);
  b.outlet("cityFieldHeightConstraint", cityFieldHeightConstraint);
  b.outlet("SingaporeHeightConstraint", SingaporeHeightConstraint);
  b.outlet("stateTextFieldHeightConstraint", stateTextFieldHeightConstraint);
  b.outlet("stateViewHeightConstraint", stateViewHeightConstraint);
  b.outlet("porlandStreetNumberHeight", porlandStreetNumberHeight);
  b.outlet("brazilStreetNumberWidthConstraint", brazilStreetNumberWidthConstraint);
  b.outlet("separatorBrazilStreetNumberWidth", separatorBrazilStreetNumberWidth);
  b.outlet("cityPaddingWidthConstraint", cityPaddingWidthConstraint);
  b.outlet("cityPaddingWidthEqualConstraint", cityPaddingWidthEqualConstraint);
  b.outlet("cityPaddingWidthRatioForBrazil", cityPaddingWidthRatioForBrazil);
  b.outlet("separatorCityPaddingFieldWidth", separatorCityPaddingFieldWidth);
  b.outlet("stateWidthConstraint", stateWidthConstraint);
  b.outlet("statePaddingFieldWidthRatio", statePaddingFieldWidthRatio);
  b.outlet("statePaddingWidth", statePaddingWidth);
  b.outlet("statePaddingSeparatorWidth", statePaddingSeparatorWidth);
  b.outlet("zipCodeTextFieldLeadingToSuperview", zipCodeTextFieldLeadingToSuperview);
  b.outlet("preferredAddressViewHeightConstraint", preferredAddressViewHeightConstraint);
  b.outlet("headingLabel", headingLabel);
  b.outlet("breadcrumbLabel", breadcrumbLabel);
  b.outlet("breadcrumbHeightConstraint", breadcrumbHeightConstraint);
  b.outlet("continueBreadcrumbVerticalSpacingConstraint", continueBreadcrumbVerticalSpacingConstraint);
  b.outlet("countryContainerView", countryContainerView);
  b.outlet("countryContainerViewTopBorderView", countryContainerViewTopBorderView);
  b.outlet("contactLocationContainerView", contactLocationContainerView);
  b.outlet("contactLocationContainerViewHeightConstraintView", contactLocationContainerViewHeightConstraintView);
  b.outlet("separatorForNames", separatorForNames);
  b.outlet("displayPreferredAddressView", displayPreferredAddressView);
  b.outlet("displayPreferredAddressLabel", displayPreferredAddressLabel);
  b.outlet("assignPreferredAddressView", assignPreferredAddressView);
  b.outlet("assignPreferredAddressLabel", assignPreferredAddressLabel);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter);
  // The handlers capture the bare this pointer, so they may run only while the screen exists.
  b.action("addButtonTapped", [this] { addButtonTapped(); });
  b.action("globalButtonContinueAction", [this] { globalButtonContinueAction(); });
  b.action("assignPreferredStatusButtonTouched", [this] { assignPreferredStatusButtonTouched(); });
}

// Valid only once a shared_ptr owns the screen, so it cannot be used from the constructor.
std::shared_ptr<QBaseAddressViewController> QBaseAddressViewController::selfAddressScreen() {
  return std::static_pointer_cast<QBaseAddressViewController>(shared_from_this());
}

// Chooses the string table by country code, whatever its case: "br" becomes "BR", is found in the
// list and gives "quor.address.br", while "DE" is not listed and gives "quor.address.global".
std::string QBaseAddressViewController::stringTableForCountry(const std::string& countryCode) {
  std::string upper = countryCode;
  // The lambda takes an unsigned char because toupper is undefined for negative values, which a
  // plain char can hold.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  static const char* kOwnTables[] = {"US", "AU", "CA", "NZ", "BR", "IN", "FR", "GB", "IE", "PL"};
  for (const char* code : kOwnTables) {
    if (upper == code) {
      std::string lower = upper;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      return "quor.address." + lower;
    }
  }
  return "quor.address.global";
}

// ---------------------------------------------------------------- field set-ups

void QBaseAddressViewController::finishField(const FieldPtr& field, const std::string& keyPath,
                                             const Listing& listing) {
  // Shared ending of most set-ups. The key path names the record value that addressReader() looks
  // up for this field, and both it and the table mask are in place before reset() runs.
  field->setObservedKeyPath(keyPath);
  // A listing without a mask leaves the field's current mask as it is.
  if (listing.tableMask) field->setStringTableNameMask(listing.tableMask);
  field->reset();
  field->setPageIndex(listing.pageIndex);
  // The cast goes through QViewController because the next-button protocol is reached from that
  // class.
  if (listing.delegated) {
    field->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(
        std::static_pointer_cast<QViewController>(shared_from_this())));
  }
  // The flag is only ever switched on here; making a field required again is the job of
  // setRequired().
  if (listing.optional) field->setOptional(true);
  // The order of the set-up calls becomes the order of this list, and setupContainers() keeps it
  // when it builds the lists of shown and must-fill fields.
  allTextFields_.push_back(field);
  // Fields listed with visible = false, such as the Brazilian street number, are still in
  // allTextFields_ but stay out of this list.
  if (listing.visible) visibleFields_.push_back(field);
}

// Names are limited to 24 characters. The page index of 10 is the lowest in the form; the other
// fields run from 11 up to 90.
void QBaseAddressViewController::setupFirstNameTextField() {
  firstNameTextField->setUpWithValidationRule({.placeHolderString = "First Name",
                                               .validationRule = QFieldRules::validationFirstName(),
                                               .postProcessing = trimmedAnswer(),
                                               .returnKeyType = ReturnKeyType::Next,
                                               .formatter = plainFormatter(24),
                                               .autoCaptalizationType = AutocapitalizationType::Words});
  // First and last name get matching margins of 15, one on its trailing side and the other on its
  // leading side.
  setTrailing(firstNameTextField, 15);
  finishField(firstNameTextField, "firstName", {.pageIndex = 10, .tableMask = 1});
}

void QBaseAddressViewController::setupLastNameTextField() {
  lastNameTextField->setUpWithValidationRule({.placeHolderString = "Last Name",
                                              .validationRule = QFieldRules::validationLastName(),
                                              .postProcessing = trimmedAnswer(),
                                              .returnKeyType = ReturnKeyType::Next,
                                              .formatter = plainFormatter(24),
                                              .autoCaptalizationType = AutocapitalizationType::Words});
  setLeading(lastNameTextField, 15);
  finishField(lastNameTextField, "lastName", {.pageIndex = 11, .tableMask = 1});
}

// The pattern is nine characters long, five places, a hyphen and three places, so the maximum
// length of 9 just holds a complete code such as 12345-678. The field shares the "postalCode" key
// path with zipCodeTextField, so both read the same value.
void QBaseAddressViewController::setupCEPFieldForBrazil() {
  CEPFieldForBrazil->setUpWithValidationRule(
      {.placeHolderString = "Zip Code placeholder label",
       .accessibilityHint = "Your CEP Number",
       .validationRule = QFieldRules::validationCEPFieldForBrazil(),
       .keyboardType = KeyboardType::NumberPad,
       .returnKeyType = ReturnKeyType::Next,
       .formatter = std::make_shared<QGlobalTextFieldFormatter>("*****-***", 9, 0, std::nullopt, " "),
       .autoCaptalizationType = AutocapitalizationType::Words});
  finishField(CEPFieldForBrazil, "postalCode", {.pageIndex = 20});
}

// purposedToStreetNumber() already sets the key path and resets the field, and finishField() does
// both again. The repetition is there because the purposedTo methods also work alone, to give an
// existing field a new role.
void QBaseAddressViewController::setupBrazilStreetNumberField() {
  purposedToStreetNumber(brazilStreetNumber);
  setLeading(brazilStreetNumber, 15);
  setConstant(brazilStreetNumberWidthConstraint, -1);
  finishField(brazilStreetNumber, "brazilStreetNumber", {.pageIndex = 31, .visible = false});
}

// Does by hand what finishField() does for other fields, because this one wraps an inner field.
// The string table mask and key path go to the inner field from line1(), the page index goes to
// both, and the lists hold the outer one.
void QBaseAddressViewController::setupAddressLine1TextField() {
  addressLine1TextField->setUpWithValidationRuleFactory(
      {.placeHolderString = "Address Label",
       .validationRuleFactory = QFieldRules::validationAddressLine1ofCountry(),
       .postProcessing = trimmedAnswer(),
       .returnKeyType = ReturnKeyType::Next,
       .formatter = plainFormatter(140),
       .autoCaptalizationType = AutocapitalizationType::Words});
  auto inner = line1();
  inner->setStringTableNameMask(1);
  inner->setObservedKeyPath("line1");
  if (addButton) {
    // At the field's trailing edge, where its clear button shows, whatever the field's width.
    const platform::Rect f = addButton->frame();
    // The x position is counted back from the trailing edge: in a field 320 wide, a button 22 wide
    // starts at 320 - 15 - 22 = 283. Its y position and size stay as the layout gave them.
    addButton->setFrame({addressLine1TextField->bounds().width() - 15 - f.width(), f.y(), f.width(), f.height()});
    // The flexible left margin lets the button keep its distance from the right edge when the
    // field changes width later.
    addButton->setAutoresizingMask(platform::kAutoresizingFlexibleLeftMargin);
    addressLine1TextField->addSubview(addButton);
  }
  addressLine1TextField->reset();
  inner->setPageIndex(30);
  addressLine1TextField->setPageIndex(30);
  addressLine1TextField->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(
      std::static_pointer_cast<QViewController>(shared_from_this())));
  // The list of address suggestions under this field reports to the screen through its own
  // protocol, separate from the next-button delegate set above.
  addressLine1TextField->suggestionView()->setDelegate(std::static_pointer_cast<suggestionViewDelegate>(
      std::static_pointer_cast<QBaseAddressViewController>(shared_from_this())));
  allTextFields_.push_back(addressLine1TextField);
  visibleFields_.push_back(addressLine1TextField);
}

void QBaseAddressViewController::setupAddressLine2TextField() {
  addressLine2TextField->setUpWithValidationRuleFactory(
      {.placeHolderString = "Address Line 2 Label",
       .accessibilityHint = isBillingAddress_ ? "Billing address line 2 (Optional)" : "",
       .validationRuleFactory = QFieldRules::validationAddressLine2ofCountry(),
       .postProcessing = trimmedAnswer(),
       .returnKeyType = ReturnKeyType::Next,
       .formatter = plainFormatter(140),
       .autoCaptalizationType = AutocapitalizationType::Words});
  finishField(addressLine2TextField, "line2", {.pageIndex = 40, .optional = true});
}

void QBaseAddressViewController::setupAddressLine3_SuburbTextField() {
  addressLine3_SuburbTextField->setUpWithValidationRule({.placeHolderString = "Suburb Label",
                                                         .validationRule = QFieldRules::validationAddressLine3(),
                                                         .postProcessing = trimmedAnswer(),
                                                         .returnKeyType = ReturnKeyType::Next,
                                                         .formatter = plainFormatter(100),
                                                         .autoCaptalizationType = AutocapitalizationType::Words});
  finishField(addressLine3_SuburbTextField, "line3", {.pageIndex = 50, .optional = true});
}

void QBaseAddressViewController::setupCityTextField() {
  purposedToCityTextField(cityTextField);
  finishField(cityTextField, "city", {.pageIndex = 60});
}

// Shows the city without letting the user edit it. It has no page index or delegate and is not
// added to visibleFields_, and because it is optional setupContainers() never counts it as
// must-fill.
void QBaseAddressViewController::setupSingaporeCityField() {
  SingaporeCityField->setUpWithValidationRule({.placeHolderString = "City/Town",
                                               .accessibilityHint = "City of the address",
                                               .editable = false,
                                               .returnKeyType = ReturnKeyType::Next,
                                               .autoCaptalizationType = AutocapitalizationType::Words});
  SingaporeCityField->setObservedKeyPath("city");
  SingaporeCityField->reset();
  SingaporeCityField->setOptional(true);
  allTextFields_.push_back(SingaporeCityField);
}

// Uses the field beside the city as a second state field. It reads the same "stateProvinceCode" as
// stateTextField, and being optional and listed as not visible it adds no requirement of its own.
void QBaseAddressViewController::setupcityPaddingTextField() {
  purposedToBrazilStateTextField(cityPaddingTextField);
  setLeading(cityPaddingTextField, 15);
  setConstant(cityPaddingWidthConstraint, -1);
  finishField(cityPaddingTextField, "stateProvinceCode", {.pageIndex = 61, .optional = true, .visible = false});
}

// The rule, formatter and capitalisation are passed as functions instead of fixed values, which
// lets one field serve countries with different kinds of state.
void QBaseAddressViewController::setupStateTextField() {
  stateTextField->setUpWithValidationRuleFactoryFormatterFunctionAndAutoCaptalizationFunction(
      {.placeHolderString = "State placeholder label",
       .accessibilityHint = "State of the address",
       .validationRuleFactory = QFieldRules::validationStateofCountry(),
       .returnKeyType = ReturnKeyType::Next,
       .formatterFunction = QFieldInputFactories::getStateFormatterFunction(),
       .autoCaptalizationFunction = QFieldInputFactories::getStateAutocapFunction()});
  setTrailing(stateTextField, 15);
  finishField(stateTextField, "stateProvinceCode", {.pageIndex = 70});
}

void QBaseAddressViewController::setupZipcodeTextField() {
  purposedToZipCode(zipCodeTextField);
  setLeading(zipCodeTextField, 15);
  // Raises the field above its siblings in the row, so that none of them covers it where their
  // frames overlap.
  if (auto row = zipCodeTextField->superview()) row->bringSubviewToFront(zipCodeTextField);
  finishField(zipCodeTextField, "postalCode", {.pageIndex = 80});
}

// The only field here whose return key is Go instead of Next, and the one with the highest page
// index. Its stored value is reduced to digits by addressReader() before it is shown.
void QBaseAddressViewController::setupPhoneNumberTextField() {
  phoneNumberTextField->setUpWithValidationRuleFactoryFormatterFunctionAndFormatterStringFactory(
      {.placeHolderString = "Phone Number placeholder label",
       .accessibilityHint = "Your Phone Number",
       .validationRuleFactory = QFieldRules::validationPhoneNumberofCountry(),
       .keyboardType = KeyboardType::PhonePad,
       .returnKeyType = ReturnKeyType::Go,
       .formatterFunction = QFieldInputFactories::getPhoneFormatterFunction(),
       .formatterStringFactory = QFieldInputFactories::getPhoneFormatterStringFactory(),
       .autoCaptalizationType = AutocapitalizationType::Words});
  finishField(phoneNumberTextField, "phone", {.pageIndex = 90});
}

// Its page index of 32 comes right after the street number's 31, and it has its own key path in
// the record.
void QBaseAddressViewController::setupBrazilSteetComplement() {
  brazilStreetComplement->setUpWithValidationRule({.placeHolderString = "Complement (Optional)",
                                                   .accessibilityHint = "Complement (Optional)",
                                                   .validationRule = QFieldRules::validationAddressComplementofBR(),
                                                   .postProcessing = trimmedAnswer(),
                                                   .returnKeyType = ReturnKeyType::Next,
                                                   .formatter = plainFormatter(140),
                                                   .autoCaptalizationType = AutocapitalizationType::Words});
  finishField(brazilStreetComplement, "brazilStreetComplementary", {.pageIndex = 32, .optional = true});
}

void QBaseAddressViewController::setupPorlandStreetNumberTextField() {
  purposedToStreetNumber(porlandStreetNumberTextField);
  finishField(porlandStreetNumberTextField, "brazilStreetNumber", {.pageIndex = 40});
}

// Decides which countries are offered and which one is selected, with or without a picker in the
// layout.
void QBaseAddressViewController::setupCountryPickerView() {
  if (acceptedCountryArray_.empty()) acceptedCountryArray_ = QLocaleManager::sharedInstance()->qlocaleList();
  selectedCountry_ = initialSelectedCountry_;
  // Without a picker, the caller's country is kept even if it is not in the list, and the first
  // accepted country is taken only when the caller gave none. If the list is empty too,
  // selectedCountry_ stays null.
  if (!countryContainerView) {
    if (!selectedCountry_ && !acceptedCountryArray_.empty()) selectedCountry_ = acceptedCountryArray_.front();
    return;
  }
  std::vector<QCountryPickerView::Element> rows(acceptedCountryArray_.begin(), acceptedCountryArray_.end());
  countryContainerView->setupViewWithArray(rows, [](const QLocale& locale) -> std::optional<std::string> {
    return QLocalizedString::localizedStringForKey(locale.fullCountryName.value_or(""), std::nullopt);
  });
  countryContainerView->setToSelectedLocale(initialSelectedCountry_);
  // A country the list does not offer gives way to the picker's first row. The caller's own
  // locale is kept when it is the chosen country (a merged row may carry another language).
  auto chosen = countryContainerView->selectedLocale();
  // Countries are compared by countryEnum, not by pointer, so two locale objects for the same
  // country count as equal.
  if (chosen && (!selectedCountry_ || chosen->countryEnum != selectedCountry_->countryEnum)) selectedCountry_ = chosen;
  // The picker enters visibleFields_ but not allTextFields_, so setupContainers() never treats it
  // as a text field to fill in.
  visibleFields_.push_back(countryContainerView);
}

// The title depends on isEditAddressFlow_, so that flag has to be set before this call. Like the
// country picker, the button goes into visibleFields_ only.
void QBaseAddressViewController::setupGlobalButton() {
  if (!globalContinueButton) return;
  globalContinueButton->setTitleContent(isEditAddressFlow_ ? "Update & Continue" : "Continue");
  visibleFields_.push_back(globalContinueButton);
}

// ---------------------------------------------------------------- re-purposing

void QBaseAddressViewController::purposedToCityTextField(const FieldPtr& field) {
  // Text typed under the field's former role is dropped before the new rule and formatter arrive,
  // since it would make no sense as a city. The other purposedTo methods start the same way.
  field->setTextFieldText("");
  field->setUpWithValidationRuleFactory({.placeHolderString = "City",
                                         .accessibilityHint = "City of the address",
                                         .validationRuleFactory = QFieldRules::getCityValicationFactory(),
                                         .postProcessing = trimmedAnswer(),
                                         .returnKeyType = ReturnKeyType::Next,
                                         .formatter = plainFormatter(100, " \t"),
                                         .autoCaptalizationType = AutocapitalizationType::Words});
  field->setObservedKeyPath("city");
  field->reset();
}

void QBaseAddressViewController::purposedToStreetNumber(const FieldPtr& field) {
  field->setTextFieldText("");
  // A field that served as a state field still carries a capitalisation function. It is removed so
  // that the fixed AllCharacters setting below applies.
  field->setAutocapFunction(nullptr);
  field->setUpWithValidationRuleFactoryKeyboardTypeFunctionAndFormatterFunction(
      {.placeHolderString = "Number label",
       .accessibilityHint = "Number",
       .validationRuleFactory = QFieldRules::validationStreetNumberFactory(),
       .returnKeyType = ReturnKeyType::Next,
       .formatterFunction = QFieldInputFactories::getStreetNumberFormaterFunction(),
       .autoCaptalizationType = AutocapitalizationType::AllCharacters});
  field->setObservedKeyPath("brazilStreetNumber");
  field->reset();
}

// Gives a field the same rule, formatter and capitalisation functions as stateTextField, so a
// state typed in either place is handled alike.
void QBaseAddressViewController::purposedToBrazilStateTextField(const FieldPtr& field) {
  field->setTextFieldText("");
  field->setUpWithValidationRuleFactoryFormatterFunctionAndAutoCaptalizationFunction(
      {.placeHolderString = "State placeholder label",
       .accessibilityHint = "State of the address",
       .validationRuleFactory = QFieldRules::validationStateofCountry(),
       .returnKeyType = ReturnKeyType::Next,
       .formatterFunction = QFieldInputFactories::getStateFormatterFunction(),
       .autoCaptalizationFunction = QFieldInputFactories::getStateAutocapFunction()});
  field->setObservedKeyPath("stateProvinceCode");
  field->reset();
}

void QBaseAddressViewController::purposedToZipCode(const FieldPtr& field) {
  field->setTextFieldText("");
  field->setUpWithValidationRuleFactoryKeyboardTypeFunctionAndFormatterFunction(
      {.placeHolderString = "Zip Code placeholder label",
       .accessibilityHint = "Zip Code of the address",
       .validationRuleFactory = QFieldRules::validationZipCodeofCountry(),
       .keyboardTypeFunction = QFieldInputFactories::getZipcodeKeyBoardFunction(),
       .returnKeyType = ReturnKeyType::Next,
       .formatterFunction = QFieldInputFactories::getZipcodeFormatterFunction(),
       .autoCaptalizationType = AutocapitalizationType::AllCharacters});
  // This kind of set-up is given no format string factory, so it is set separately, before
  // reset(). The phone field passes its own within the set-up call.
  field->setFormatterFactory(QFieldInputFactories::getZipcodeFormatterStringFactory());
  field->setObservedKeyPath("postalCode");
  field->reset();
  // Only the Indian postal code field has this block; for other field classes the cast gives null
  // and nothing more happens.
  if (auto india = std::dynamic_pointer_cast<QGlobalFormTextField2_IndiaZip>(field)) {
    // The screen owns the field and the field keeps the block, so a strong pointer in the block
    // would form a cycle and neither would be freed.
    std::weak_ptr<QBaseAddressViewController> weak =
        std::static_pointer_cast<QBaseAddressViewController>(shared_from_this());
    india->updateEditingChangedBlock([weak](const std::string& state) {
      auto self = weak.lock();
      // An empty state leaves whatever the state field already shows.
      if (!self || state.empty()) return;
      self->stateTextField->setTextFieldText(state);
      // After the state is filled in, the form moves on as if the user had pressed Next in the
      // state field.
      self->nextButtonClicked(self->stateTextField);
    });
  }
}

// ---------------------------------------------------------------- drop-downs, lists and flow

void QBaseAddressViewController::populateESProvince(const std::shared_ptr<QPickerView>&) {
  // Without a state picker there is nothing to fill, and the call has no effect. The view passed
  // in is not used.
  if (!statePicker) return;
  if (auto dropDown = statePicker->picker())
    dropDown->setInitialText(QLocalizedString::localizedStringForKey("Province (XX)", std::nullopt));
  statePicker->populatePickerWithESStates();
}

void QBaseAddressViewController::populateIRProvice(const std::shared_ptr<QPickerView>&) {
  if (!statePicker) return;
  // Also makes this screen the picker's delegate, which populateESProvince() does not do.
  statePicker->setDelegate(std::static_pointer_cast<QStatePickerDelegate>(
      std::static_pointer_cast<QBaseAddressViewController>(shared_from_this())));
  if (auto dropDown = statePicker->picker())
    dropDown->setInitialText(QLocalizedString::localizedStringForKey("County", std::nullopt));
  statePicker->populatePickerWithIRStates();
}

void QBaseAddressViewController::setupContainers() {
  auto& invalid = mutableViewsWithInvalidInput();
  auto& visible = mutableVisibleTextFields();
  invalid.clear();
  visible.clear();
  for (auto& view : allTextFields_) {
    auto field = getTextField(view);
    if (view->isHidden()) continue;
    visible.push_back(view);
    // Each shown, required field starts out as invalid whatever it contains; its content is not
    // checked here.
    if (field && !field->isOptional()) invalid.push_back(view);
  }
}

// Flow values other than 0 and 1 leave the view as it is.
void QBaseAddressViewController::setupViewForFlow() {
  if (currentUserFlow_ == 0)
    setupSignUpFlowView();
  else if (currentUserFlow_ == 1)
    setupSignInFlowView();
}

// Collapses the preferred-address area to no height. The preferred button starts selected only
// when no shipping address is saved yet, so the first address is marked as preferred by default.
void QBaseAddressViewController::setupSignUpFlowView() {
  setConstant(preferredAddressViewHeightConstraint, 0);
  if (assignPreferredAddressButton)
    assignPreferredAddressButton->setSelected(QAddressManager::sharedInstance()->shippingAddresses().empty());
}

// Hides the preferred-address area when no shipping address is saved. With one or more saved, its
// visibility is left alone.
void QBaseAddressViewController::setupSignInFlowView() {
  if (preferredAddressView && QAddressManager::sharedInstance()->shippingAddresses().empty())
    preferredAddressView->setHidden(true);
}

// With a picker, the new country goes only to the picker and selectedCountry_ is not changed here.
// Without one, the change handler is called directly with the old and the new country. A null
// country is ignored.
void QBaseAddressViewController::selectCountry(const std::shared_ptr<QLocale>& country) {
  if (!country) return;
  if (countryContainerView) {
    countryContainerView->setToSelectedLocale(country);
  } else {
    countrySelectionChangedWithChange(selectedCountry_, country);
  }
}

// ---------------------------------------------------------------- helpers

void QBaseAddressViewController::fillFromAddress(const FieldPtr& field) {
  field->observeKeyPathOfObject(addressReader());
}

// Changes only the field's flag; the list of must-fill fields follows when setupContainers() next
// runs.
void QBaseAddressViewController::setRequired(const FieldPtr& field, bool required) { field->setOptional(!required); }

QGlobalFormTextField2::KeyPathReader QBaseAddressViewController::addressReader() const {
  // The reader holds the record weakly, so a field does not keep an old address alive. When the
  // initialiser replaces the record, earlier readers return nothing once the old one is gone, and
  // the fields need a new reader.
  std::weak_ptr<QUserInputAddress> record = address_;
  return [record](const std::string& keyPath) -> std::optional<std::string> {
    auto r = record.lock();
    if (!r) return std::nullopt;
    // This is a copy, so the stripping below changes what the field shows and not the stored
    // phone.
    auto value = r->valueForKeyPath(keyPath);
    // The phone field holds digits laid into its mask: a stored phone's own punctuation, laid in
    // as well, would push digits past the mask's end and lose them.
    if (keyPath == "phone" && value) std::erase_if(*value, [](char c) { return c < '0' || c > '9'; });
    // A stored phone of "(555) 010-0199" comes out as "5550100199"; values of other key paths are
    // returned as they are stored.
    return value;
  };
}

void QBaseAddressViewController::setLeading(const FieldPtr& field, double constant) {
  setConstant(field->leadingSpaceForTextField(), constant);
}

void QBaseAddressViewController::setTrailing(const FieldPtr& field, double constant) {
  setConstant(field->trailingSpaceForAddClearErrorImage(), constant);
}

// A missing constraint is skipped, so set-ups can adjust spacing without checking whether the
// layout or field has that constraint.
void QBaseAddressViewController::setConstant(const std::shared_ptr<platform::LayoutConstraint>& c, double constant) {
  if (c) c->setConstant(constant);
}

// Skips a missing constraint in the same way as setConstant().
void QBaseAddressViewController::setPriority(const std::shared_ptr<platform::LayoutConstraint>& c, double priority) {
  if (c) c->setPriority(priority);
}

}  // namespace quor
