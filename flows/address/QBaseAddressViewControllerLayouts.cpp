// The country layouts of the address form: each country's step into its layout and out of it,
// and the row operations they are made of. A field "required" or "optional" has its optional
// flag set; rows collapse through their height constraints.
#include <algorithm>
#include <cmath>

#include "flows/address/QBaseAddressViewController.h"

namespace quor {

namespace {

constexpr double kRowShown = 67;
constexpr double kRowCollapsed = 1;

// Compares layout ratios with an absolute tolerance: 0.996 counts as 1 because the difference is
// 0.004, while 0.99 does not.
bool near(double a, double b) { return std::fabs(a - b) < 0.005; }

}  // namespace

// ---------------------------------------------------------------- dispatch

namespace {

using Step = void (QBaseAddressViewController::*)();

// One row per country with a layout of its own: its step in and its step out. A country not
// listed takes the global row (the last); the United States, Canada and Australia have no steps
// beyond a required city on the way in.
struct CountryLayout {
  std::int32_t country;
  // May be null, in which case setupViewForCountry only makes the city required.
  Step into;
  // May be null, meaning there is nothing to undo when the country is left.
  Step outof;
};

// Needed because the way out of some layouts leaves the city optional. Going from Spain to the
// United States, outofSpain clears the required flag on the city and the United States has no step
// of its own to set it again.
void requiredCity(QBaseAddressViewController& screen) { screen.cityTextField->setOptional(false); }

// Searched from the top with the first match winning, so a second row for the same country would
// never be reached. The order of the rows has no other effect.
constexpr CountryLayout kCountryLayouts[] = {
    {QCountryAU, nullptr, nullptr},
    {QCountryCA, nullptr, nullptr},
    {QCountryUS, nullptr, nullptr},
    {QCountryNZ, &QBaseAddressViewController::intoNewZealand, &QBaseAddressViewController::outofNewZealand},
    {QCountryHK, &QBaseAddressViewController::intoHK, &QBaseAddressViewController::outofHK},
    {QCountryCO, &QBaseAddressViewController::intoGlobalOptional, &QBaseAddressViewController::outofGlobalOptional},
    {QCountryAE, &QBaseAddressViewController::intoGlobalOptional, &QBaseAddressViewController::outofGlobalOptional},
    {QCountrySG, &QBaseAddressViewController::intoSingapore, &QBaseAddressViewController::outofSingapore},
    {QCountryMY, &QBaseAddressViewController::intoMY, &QBaseAddressViewController::outofMY},
    {QCountryBR, &QBaseAddressViewController::intoBrazil, &QBaseAddressViewController::outofBrazil},
    {QCountryFR, &QBaseAddressViewController::intoFrance, &QBaseAddressViewController::outofFrance},
    {QCountryIN, &QBaseAddressViewController::intoIndia, &QBaseAddressViewController::outofIndia},
    {QCountryPL, &QBaseAddressViewController::intoPorland, &QBaseAddressViewController::outofPorland},
    {QCountryIE, &QBaseAddressViewController::intoIreland, &QBaseAddressViewController::outofIreland},
    {QCountryES, &QBaseAddressViewController::intoSpain, &QBaseAddressViewController::outofSpain},
    {QCountryGB, &QBaseAddressViewController::intoGB, &QBaseAddressViewController::outofGB},
};

// China, Argentina to South Africa, and any other value.
constexpr CountryLayout kGlobalLayout = {-1, &QBaseAddressViewController::intoGlobal,
                                         &QBaseAddressViewController::outofGlobal};

// Returns a reference into the static tables, never a copy or a null. resetViewFromCountry depends
// on this, since it recognises the global layout by address.
const CountryLayout& layoutFor(std::int32_t country) {
  for (const auto& row : kCountryLayouts)
    if (row.country == country) return row;
  // Reached for any value without a row, so callers need not check the country beforehand.
  return kGlobalLayout;
}

}  // namespace

// Applies only the changes of the new country and expects the previous one to have been undone.
// Going from France to Spain, outofFrance has to run first: it expands the state row, which would
// undo the hideStateRow of intoSpain if it ran afterwards.
void QBaseAddressViewController::setupViewForCountry(std::int32_t country) {
  const auto& row = layoutFor(country);
  if (row.into)
    (this->*row.into)();
  else
    requiredCity(*this);
}

// Must get the country being left, not the one chosen. For China the lookup falls through to the
// global row, so outofGlobal runs and then outofSingapore; for the United States nothing runs.
void QBaseAddressViewController::resetViewFromCountry(std::int32_t country) {
  const auto& row = layoutFor(country);
  if (row.outof) (this->*row.outof)();
  // The global layout's way out also takes Singapore's out (it never put it in).
  if (&row == &kGlobalLayout) outofSingapore();
}

// Brings the form to its base layout by running ways out without a matching way in, so those steps
// must work on a form that never entered their country. Order matters where they disagree:
// outofSingapore makes the city required, then outofSpain and outofGB make it optional, and that
// last value stands until a country's step in changes it.
void QBaseAddressViewController::initiateViewForCountry() {
  for (Step out : {&QBaseAddressViewController::outofBrazil, &QBaseAddressViewController::outofNewZealand,
                   &QBaseAddressViewController::outofGlobalOptional, &QBaseAddressViewController::outofSingapore,
                   &QBaseAddressViewController::outofIndia, &QBaseAddressViewController::outofFrance,
                   &QBaseAddressViewController::outofSpain, &QBaseAddressViewController::outofHK,
                   &QBaseAddressViewController::outofGB, &QBaseAddressViewController::outofIreland,
                   &QBaseAddressViewController::outofPorland})
    (this->*out)();
}

// ---------------------------------------------------------------- row operations

void QBaseAddressViewController::showStateRow() {
  stateTextField->setHidden(false);
  zipCodeTextField->setHidden(false);
  setRequired(stateTextField, true);
  setRequired(zipCodeTextField, true);
  setConstant(stateViewHeightConstraint, kRowShown);
}

// Clears the required flags along with hiding, so that neither hidden field is still marked as one
// the user must fill in. Layouts that still need a postal code give that purpose to a field of the
// city row.
void QBaseAddressViewController::hideStateRow() {
  stateTextField->setHidden(true);
  zipCodeTextField->setHidden(true);
  setRequired(stateTextField, false);
  setRequired(zipCodeTextField, false);
  setConstant(stateViewHeightConstraint, kRowCollapsed);
}

// Gives the whole state row to the postal code: the raised priority lets the state width
// constraint win, and the leading space and separator that set the two fields apart go away. The
// row keeps its height, unlike in hideStateRow.
void QBaseAddressViewController::showOnlyZipCodeOnStateRow() {
  setPriority(stateWidthConstraint, 999);
  setConstant(stateWidthConstraint, -1);
  stateTextField->setHidden(true);
  setRequired(stateTextField, false);
  if (separatorForStateZip) separatorForStateZip->setHidden(true);
  setConstant(zipCodeTextFieldLeadingToSuperview, 0);
  setLeading(zipCodeTextField, 0);
}

// Undoes showOnlyZipCodeOnStateRow. The state width constraint keeps its constant of -1; only its
// priority drops, from 999 to 500, so that it can yield to stronger constraints.
void QBaseAddressViewController::showBothStateAndZipCodeView() {
  setPriority(stateWidthConstraint, 500);
  stateTextField->setHidden(false);
  setRequired(stateTextField, true);
  if (separatorForStateZip) separatorForStateZip->setHidden(false);
  setConstant(zipCodeTextFieldLeadingToSuperview, 15);
  setLeading(zipCodeTextField, 15);
}

void QBaseAddressViewController::showStatePickerView() {
  if (!stateOrProvincePicker) return;
  stateOrProvincePicker->showPickerView();
  stateOrProvincePicker->setHidden(false);
}

// Without a picker view this returns before the selection is cleared as well.
void QBaseAddressViewController::hideStatePickerView() {
  if (!stateOrProvincePicker) return;
  stateOrProvincePicker->hidePickerView();
  stateOrProvincePicker->setHidden(true);
  // A province or county picked for the country being left does not carry over to the next one.
  if (statePicker) statePicker->clearSelection();
}

// Opens a second field beside the city. A ratio near 0 means no second field and ends in the
// hidden state; near 1 makes both equally wide. Any other ratio shows the field but leaves the
// active width constraints as they were. The callers here all pass 1, and they set the field's
// purpose and required flag themselves.
void QBaseAddressViewController::showCityPaddingTextFieldForRatio(double ratio) {
  cityPaddingTextField->setHidden(false);
  if (near(ratio, 0)) {
    hideCityPaddingTextField();
    return;
  }
  // At 250 the constraint that holds the field narrow gives way to the width constraints;
  // hideCityPaddingTextField raises it to 999 to close the field again.
  setPriority(cityPaddingWidthConstraint, 250);
  setTrailing(cityTextField, 15);
  setConstant(separatorCityPaddingFieldWidth, 1);
  if (separatorForCityPaddingFieldField) separatorForCityPaddingFieldField->setHidden(false);
  if (near(ratio, 1)) {
    if (cityPaddingWidthEqualConstraint) cityPaddingWidthEqualConstraint->setActive(true);
    if (cityPaddingWidthRatioForBrazil) cityPaddingWidthRatioForBrazil->setActive(false);
  }
}

// Also clears the required flag, so a layout that needs this field must set the flag after showing
// it.
void QBaseAddressViewController::hideCityPaddingTextField() {
  cityPaddingTextField->setHidden(true);
  setRequired(cityPaddingTextField, false);
  setPriority(cityPaddingWidthConstraint, 999);
  if (separatorForCityPaddingFieldField) separatorForCityPaddingFieldField->setHidden(true);
  setConstant(separatorCityPaddingFieldWidth, 0);
  setTrailing(cityTextField, 0);
}

// Despite the name, the field shown here is the postal code, which shares its row with the state.
void QBaseAddressViewController::showStatePaddingTextFieldForRatio(double ratio) {
  zipCodeTextField->setHidden(false);
  setRequired(zipCodeTextField, true);
  // The constant is written only when it differs by 0.005 or more, which avoids a needless
  // constraint change.
  if (statePaddingFieldWidthRatio && !near(statePaddingFieldWidthRatio->constant(), ratio))
    statePaddingFieldWidthRatio->setConstant(ratio);
  setPriority(statePaddingWidth, 250);
  if (separatorForStateZip) separatorForStateZip->setHidden(false);
  setConstant(statePaddingSeparatorWidth, 1);
}

// Takes the postal code out of the state row and leaves the state in place. India uses it because
// its postal code sits beside the city instead.
void QBaseAddressViewController::hideStatePaddingTextField() {
  zipCodeTextField->setHidden(true);
  setRequired(zipCodeTextField, false);
  setPriority(statePaddingWidth, 999);
  if (statePaddingWidth && statePaddingWidth->constant() != -1) statePaddingWidth->setConstant(-1);
  if (separatorForStateZip) separatorForStateZip->setHidden(true);
  setConstant(statePaddingSeparatorWidth, 0);
}

void QBaseAddressViewController::showAddButton() {
  if (!addressLine2TextField->textFieldText().empty()) return;
  if (addButton) addButton->setHidden(false);
  setConstant(addressLine2ViewHeightConstraint, 0);
  addressLine2TextField->setHidden(true);
  line1()->setTextFieldPlaceholder("Address Label");
}

// The reverse of showAddButton: opens the second line and relabels the first, now that there are
// two.
void QBaseAddressViewController::addButtonTapped() {
  setConstant(addressLine2ViewHeightConstraint, kRowShown);
  addressLine2TextField->setHidden(false);
  if (addButton) addButton->setHidden(true);
  line1()->setTextFieldPlaceholder("Address Line 1 Label");
}

// The hidden flag stands for the state of the whole row: if the field is already visible, the
// height is not touched either.
void QBaseAddressViewController::showAddressLine3TextField() {
  if (!addressLine3_SuburbTextField->isHidden()) return;
  setConstant(addressLine3_SuburbViewHeightConstraint, kRowShown);
  addressLine3_SuburbTextField->setHidden(false);
}

void QBaseAddressViewController::hideAddressLine3TextField() {
  if (addressLine3_SuburbTextField->isHidden()) return;
  setConstant(addressLine3_SuburbViewHeightConstraint, kRowCollapsed);
  addressLine3_SuburbTextField->setHidden(true);
}

// The leading constraint rises from 900 to 995 so that the postal code can stretch over the place
// of the state field. Bringing it to the front keeps it above its siblings where they overlap.
void QBaseAddressViewController::expandZipCodeTextField() {
  setPriority(zipCodeTextFieldLeadingToSuperview, 995);
  setLeading(zipCodeTextField, 0);
  if (auto row = zipCodeTextField->superview()) row->bringSubviewToFront(zipCodeTextField);
}

void QBaseAddressViewController::shortenZipCodeTextField() {
  setPriority(zipCodeTextFieldLeadingToSuperview, 900);
  setLeading(zipCodeTextField, 15);
}

void QBaseAddressViewController::showPorlandStreetNumberTextField() {
  porlandStreetNumberTextField->setHidden(false);
  setRequired(porlandStreetNumberTextField, true);
  setConstant(porlandStreetNumberHeight, kRowShown);
}

void QBaseAddressViewController::hidePorlandStreetNumberTextField() {
  porlandStreetNumberTextField->setHidden(true);
  setRequired(porlandStreetNumberTextField, false);
  setConstant(porlandStreetNumberHeight, kRowCollapsed);
}

// ---------------------------------------------------------------- countries

void QBaseAddressViewController::cityRowIntoPostalCodeThenCity() {
  showCityPaddingTextFieldForRatio(1);
  purposedToCityTextField(cityPaddingTextField);
  fillFromAddress(cityPaddingTextField);
  purposedToZipCode(cityTextField);
  fillFromAddress(cityTextField);
}

// Undoes the swap. The second field goes back to the Brazilian state purpose, which is its resting
// purpose while hidden, and the city field is filled again because it was showing the postal code.
void QBaseAddressViewController::cityRowBackToCity() {
  hideCityPaddingTextField();
  purposedToBrazilStateTextField(cityPaddingTextField);
  purposedToCityTextField(cityTextField);
  fillFromAddress(cityTextField);
}

void QBaseAddressViewController::intoNewZealand() {
  showAddressLine3TextField();
  stateTextField->setHidden(true);
  setRequired(stateTextField, false);
  setRequired(cityTextField, false);
  expandZipCodeTextField();
  // Hiding the state field is not enough: it also has to leave both lists, or the form would go on
  // counting a field the user cannot see, possibly as invalid input.
  auto& visible = mutableVisibleTextFields();
  visible.erase(std::remove(visible.begin(), visible.end(), stateTextField), visible.end());
  auto& invalid = mutableViewsWithInvalidInput();
  invalid.erase(std::remove(invalid.begin(), invalid.end(), stateTextField), invalid.end());
}

void QBaseAddressViewController::outofNewZealand() {
  hideAddressLine3TextField();
  shortenZipCodeTextField();
  stateTextField->setHidden(false);
  setRequired(stateTextField, true);
  setRequired(cityTextField, true);
  auto& visible = mutableVisibleTextFields();
  // Only once the form has its lists (a change of country, not the base layout at load).
  if (!visible.empty() && std::find(visible.begin(), visible.end(), stateTextField) == visible.end())
    addObjectToVisibleTextFieldsSorted(stateTextField);
  // The state counts as invalid again only if its content is not verified, and it is never added
  // twice. With an empty visible list, as at load, this list is left alone too.
  auto& invalid = mutableViewsWithInvalidInput();
  if (!visible.empty() && !stateTextField->getVerifiedStatus() &&
      std::find(invalid.begin(), invalid.end(), stateTextField) == invalid.end())
    invalid.push_back(stateTextField);
}

// Singapore has no city to type: a fixed city field takes the place of the editable one and the
// address gets the city name directly.
void QBaseAddressViewController::intoSingapore() {
  // Must come before the overwrite below. It also marks that Singapore was entered, since
  // outofSingapore writes a city back only when a value was saved; without that, running it at
  // load would wipe the city of the address.
  cityPriorToSingapore_ = address_->city.value_or("");
  address_->city = "Singapore";
  SingaporeCityField->setHidden(false);
  SingaporeCityField->observeKeyPathOfObject(addressReader());
  cityTextField->setHidden(true);
  setRequired(cityTextField, false);
  setConstant(SingaporeHeightConstraint, kRowShown);
  setConstant(cityTextFieldHeightConstraint, kRowCollapsed);
  setRequired(stateTextField, false);
}

void QBaseAddressViewController::outofSingapore() {
  if (cityPriorToSingapore_) address_->city = *cityPriorToSingapore_;
  SingaporeCityField->setHidden(true);
  cityTextField->setHidden(false);
  setConstant(SingaporeHeightConstraint, 0);
  setConstant(cityTextFieldHeightConstraint, kRowShown);
  setRequired(cityTextField, true);
  setRequired(stateTextField, true);
}

// Moves the postal code next to the city and leaves the state alone on its row. The purpose is set
// before the fill, so the field receives the postal code of the address.
void QBaseAddressViewController::intoIndia() {
  showCityPaddingTextFieldForRatio(1);
  showAddressLine3TextField();
  purposedToZipCode(cityPaddingTextField);
  fillFromAddress(cityPaddingTextField);
  hideStatePaddingTextField();
}

void QBaseAddressViewController::outofIndia() {
  hideCityPaddingTextField();
  showStatePaddingTextFieldForRatio(1);
  hideAddressLine3TextField();
  purposedToBrazilStateTextField(cityPaddingTextField);
  fillFromAddress(cityPaddingTextField);
}

// The state row is hidden whole, since the postal code has moved to the city row. The required
// flag on cityPaddingTextField applies to the city here.
void QBaseAddressViewController::intoFrance() {
  showAddButton();
  cityRowIntoPostalCodeThenCity();
  setRequired(cityPaddingTextField, true);
  hideStateRow();
  hideAddressLine3TextField();
  // The postal code (the city field) is optional in France however the form came here: the
  // previous country's steps would otherwise decide it.
  setRequired(cityTextField, false);
}

void QBaseAddressViewController::outofFrance() {
  showAddButton();
  cityRowBackToCity();
  setRequired(cityPaddingTextField, false);
  showStateRow();
}

// Like France, but the province comes from a picker instead of the state field, and both the city
// and the postal code are required.
void QBaseAddressViewController::intoSpain() {
  showStatePickerView();
  hideStateRow();
  showAddButton();
  cityRowIntoPostalCodeThenCity();
  populateESProvince(stateOrProvincePicker);
  setRequired(cityTextField, true);
  setRequired(cityPaddingTextField, true);
}

// Hiding the picker also drops the chosen province, so it cannot reach the next country.
void QBaseAddressViewController::outofSpain() {
  hideStatePickerView();
  showStateRow();
  showAddButton();
  cityRowBackToCity();
  setRequired(cityTextField, false);
  setRequired(cityPaddingTextField, false);
}

// Puts the postal code beside the city, which keeps its own field, so this is not the swap used
// for France.
void QBaseAddressViewController::intoGB() {
  showAddButton();
  hideStateRow();
  showCityPaddingTextFieldForRatio(1);
  purposedToZipCode(cityPaddingTextField);
  // Takes what the postal code field currently holds rather than the address value, so an entry
  // made there carries over into the new field.
  cityPaddingTextField->setTextFieldText(zipCodeTextField->getAnswer());
  // British postcodes are written in capitals. outofGB sets word capitals again, because the same
  // field serves as city or state elsewhere.
  cityPaddingTextField->setAutocapFunction(
      [](QCountryEnum) { return platform::AutocapitalizationType::AllCharacters; });
  setRequired(cityPaddingTextField, true);
  setRequired(cityTextField, true);
}

void QBaseAddressViewController::outofGB() {
  showAddButton();
  showStateRow();
  hideCityPaddingTextField();
  purposedToBrazilStateTextField(cityPaddingTextField);
  cityPaddingTextField->setAutocapFunction([](QCountryEnum) { return platform::AutocapitalizationType::Words; });
  setRequired(cityPaddingTextField, false);
  setRequired(cityTextField, false);
}

// The county comes from the picker, so the state field goes and the postal code takes the full
// row, where it is optional.
void QBaseAddressViewController::intoIreland() {
  showAddButton();
  showStatePickerView();
  showOnlyZipCodeOnStateRow();
  // The postal code stays visible but may be left empty; outofIreland makes it required again.
  setRequired(zipCodeTextField, false);
  populateIRProvice(stateOrProvincePicker);
  setRequired(cityTextField, true);
  cityPaddingTextField->setAutocapFunction(
      [](QCountryEnum) { return platform::AutocapitalizationType::AllCharacters; });
}

void QBaseAddressViewController::outofIreland() {
  showAddButton();
  hideStatePickerView();
  setRequired(zipCodeTextField, true);
  showBothStateAndZipCodeView();
  cityPaddingTextField->setAutocapFunction([](QCountryEnum) { return platform::AutocapitalizationType::Words; });
}

// Uses the swapped city row of France and adds a separate row for the street number. The first
// address line then holds just the street name and is bound to the same key as in Brazil, until
// outofPorland binds it to line1 again.
void QBaseAddressViewController::intoPorland() {
  hideStateRow();
  cityRowIntoPostalCodeThenCity();
  setRequired(cityPaddingTextField, true);
  showPorlandStreetNumberTextField();
  line1()->setObservedKeyPath("brazilStreetName");
  if (addButton) addButton->setHidden(true);
  // As in France: the postal code stays optional whichever country came before.
  setRequired(cityTextField, false);
}

void QBaseAddressViewController::outofPorland() {
  showStateRow();
  showAddButton();
  cityRowBackToCity();
  setRequired(cityPaddingTextField, false);
  hidePorlandStreetNumberTextField();
  line1()->setObservedKeyPath("line1");
}

// Hong Kong uses neither state nor postal code. The row is folded through the height of the state
// field, not through stateViewHeightConstraint as in hideStateRow, so only outofHK or another step
// that writes this same constraint opens it again.
void QBaseAddressViewController::intoHK() {
  setRequired(stateTextField, false);
  setRequired(zipCodeTextField, false);
  stateTextField->setHidden(true);
  zipCodeTextField->setHidden(true);
  setConstant(stateTextFieldHeightConstraint, 0);
}

void QBaseAddressViewController::outofHK() {
  setRequired(stateTextField, true);
  setRequired(zipCodeTextField, true);
  stateTextField->setHidden(false);
  zipCodeTextField->setHidden(false);
  setConstant(stateTextFieldHeightConstraint, kRowShown);
}

void QBaseAddressViewController::intoMY() { setRequired(stateTextField, false); }

void QBaseAddressViewController::outofMY() { setRequired(stateTextField, true); }

// City and state become optional while the postal code keeps its flag, which is the difference
// from intoGlobalOptional.
void QBaseAddressViewController::intoGlobal() {
  setRequired(cityTextField, false);
  setRequired(stateTextField, false);
}

void QBaseAddressViewController::outofGlobal() {
  setRequired(cityTextField, true);
  setRequired(stateTextField, true);
}

// For countries such as Colombia and the United Arab Emirates, where the postal code may be left
// out as well as the city and state.
void QBaseAddressViewController::intoGlobalOptional() {
  setRequired(cityTextField, false);
  setRequired(stateTextField, false);
  setRequired(zipCodeTextField, false);
}

void QBaseAddressViewController::outofGlobalOptional() {
  setRequired(cityTextField, true);
  setRequired(stateTextField, true);
  setRequired(zipCodeTextField, true);
}

// ---------------------------------------------------------------- Brazil

void QBaseAddressViewController::intoBrazil() {
  CEPFieldForBrazil->setHidden(false);
  setConstant(CEPFieldHeightConstraint, kRowShown);
  setRequired(CEPFieldForBrazil, true);
  // Has to run before the CEP check: it folds the first address line with a zero height, which
  // showBrazilFormAfterCEP lifts again for a verified CEP.
  addressLine1ChangeIntoBrazil();
  zipCodeTextField->setHidden(true);
  setRequired(zipCodeTextField, false);
  stateTextField->setHidden(true);
  setConstant(stateTextFieldHeightConstraint, kRowCollapsed);
  setRequired(stateTextField, false);
  if (!addressLine2TextField->isHidden()) addressLine2TextField->setHidden(true);
  setRequired(addressLine2TextField, true);
  setRequired(addressLine3_SuburbTextField, false);
  setTrailing(cityTextField, 15);
  if (!CEPFieldForBrazil->getVerifiedStatus()) {
    addressLine3_SuburbTextField->setHidden(true);
    cityTextField->setHidden(true);
    setConstant(cityFieldHeightConstraint, kRowCollapsed);
    brazilStreetComplement->setHidden(true);
    setConstant(brazilStreetComplementHeightConstraint, kRowCollapsed);
  } else {
    showBrazilFormAfterCEP();
  }
  line1()->setObservedKeyPath("brazilStreetName");
  setRequired(cityPaddingTextField, true);
  setConstant(brazilStreetNumberWidthConstraint, -1);
  // A low priority lets the street number take its width from the other constraints; outofBrazil
  // raises it to 999 so that the field closes up.
  setPriority(brazilStreetNumberWidthConstraint, 250);
  purposedToBrazilStateTextField(cityPaddingTextField);
  view()->setNeedsLayout();
}

void QBaseAddressViewController::addressLine1ChangeIntoBrazil() {
  addressLine1TextField->setHidden(true);
  // Built once and kept, so repeated visits to Brazil add and remove the same constraint. With no
  // second item, multiplier 1 and constant 0, it fixes the height at 0.
  if (!addressLine1ViewHeightConstraint) {
    addressLine1ViewHeightConstraint = platform::LayoutConstraint::constraintWithItem(
        addressLine1TextField, platform::LayoutConstraint::Attribute::Height,
        platform::LayoutConstraint::Relation::Equal, nullptr, platform::LayoutConstraint::Attribute::NotAnAttribute, 1,
        0);
  }
  addressLine1TextField->addConstraint(addressLine1ViewHeightConstraint);
  if (addButton) addButton->setHidden(true);
  setTrailing(line1(), 15);
}

void QBaseAddressViewController::addressLine1ChangeOutofBrazil() {
  addressLine1TextField->setHidden(false);
  if (addressLine1ViewHeightConstraint) addressLine1TextField->removeConstraint(addressLine1ViewHeightConstraint);
  if (addButton) addButton->setHidden(false);
  setTrailing(line1(), 0);
}

// Second stage of the Brazilian form. The zero height constraint has to be removed as well as the
// hidden flag, or the first line would be visible to the form yet have no height.
void QBaseAddressViewController::showBrazilFormAfterCEP() {
  addressLine1TextField->setHidden(false);
  if (addressLine1ViewHeightConstraint) addressLine1TextField->removeConstraint(addressLine1ViewHeightConstraint);
  brazilStreetNumber->setHidden(false);
  brazilStreetComplement->setHidden(false);
  setConstant(brazilStreetComplementHeightConstraint, kRowShown);
  addressLine2TextField->setHidden(false);
  setConstant(addressLine2ViewHeightConstraint, kRowShown);
  addressLine3_SuburbTextField->setHidden(false);
  setConstant(addressLine3_SuburbViewHeightConstraint, kRowShown);
  cityTextField->setHidden(false);
  setConstant(cityTextFieldHeightConstraint, kRowShown);
  if (separatorForBrazilStreetNumber) separatorForBrazilStreetNumber->setHidden(false);
  setConstant(separatorBrazilStreetNumberWidth, 1);
  showCityPaddingTextFieldForRatio(1);
}

// Restores every row that either stage may have changed, whether or not the CEP was ever verified,
// which is also why it can run at load.
void QBaseAddressViewController::outofBrazil() {
  setConstant(CEPFieldHeightConstraint, kRowCollapsed);
  CEPFieldForBrazil->setHidden(true);
  setRequired(CEPFieldForBrazil, false);
  if (separatorForBrazilStreetNumber) separatorForBrazilStreetNumber->setHidden(true);
  setConstant(separatorBrazilStreetNumberWidth, 0);
  brazilStreetComplement->setHidden(true);
  setConstant(brazilStreetComplementHeightConstraint, kRowCollapsed);
  cityTextField->setHidden(false);
  setConstant(cityTextFieldHeightConstraint, kRowShown);
  if (!addressLine2TextField->getAnswer().empty()) {
    addressLine2TextField->setHidden(false);
    setConstant(addressLine2ViewHeightConstraint, kRowShown);
  } else {
    // An empty neighbourhood line goes back behind the add button, as in every other layout: it
    // stays on only for the text it holds.
    addressLine2TextField->setHidden(true);
    setConstant(addressLine2ViewHeightConstraint, 0);
  }
  setRequired(addressLine2TextField, false);
  setTrailing(cityTextField, 0);
  zipCodeTextField->setHidden(false);
  setRequired(zipCodeTextField, true);
  stateTextField->setHidden(false);
  setConstant(stateTextFieldHeightConstraint, kRowShown);
  setRequired(stateTextField, true);
  addressLine3_SuburbTextField->setHidden(true);
  setConstant(addressLine3_SuburbViewHeightConstraint, kRowCollapsed);
  setRequired(addressLine3_SuburbTextField, false);
  setRequired(cityPaddingTextField, false);
  setPriority(brazilStreetNumberWidthConstraint, 999);
  brazilStreetNumber->setHidden(true);
  addressLine1ChangeOutofBrazil();
  // Both address lines return to their ordinary keys; otherwise the first line would go on reading
  // and writing the Brazilian street name in the next layout.
  line1()->setObservedKeyPath("line1");
  addressLine2TextField->setObservedKeyPath("line2");
  hideCityPaddingTextField();
  view()->setNeedsLayout();
}

}  // namespace quor
