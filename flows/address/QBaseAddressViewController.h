#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/QLocale.h"
#include "flows/address/QUserInputAddress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "ui/QGlobalFormSuggestionView.h"
#include "ui/QGlobalFormTextField2_IndiaZip.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QGlobalFormTextField_GA.h"
#include "ui/QPickerView.h"
#include "ui/QStatePicker.h"
#include "ui/QViewController.h"

namespace quor {

// The address screen: one form for every supported country. This class holds the form's fields
// (their set-up, re-purposing and the lists derived from them) and the country layouts that hide,
// show, move and re-purpose them; the save, the verification routing and the reactions to the
// customer's edits come with the address screens. Main thread only.
class QBaseAddressViewController : public QViewController, public suggestionViewDelegate, public QStatePickerDelegate {
 public:
  using FieldPtr = std::shared_ptr<QGlobalFormTextField2>;
  using ViewList = std::vector<std::shared_ptr<platform::View>>;
  using LocaleList = std::vector<std::shared_ptr<QLocale>>;

  QBaseAddressViewController();
  ~QBaseAddressViewController() override;
  // A screen editing a copy of `address` (none: a new one), offering `countries` (none: every
  // supported locale) with `selected` chosen.
  static std::shared_ptr<QBaseAddressViewController> initAsBillingAddress(bool billing,
                                                                          const std::shared_ptr<QBaseAddress>& address,
                                                                          LocaleList countries,
                                                                          std::shared_ptr<QLocale> selected);
  // The initialiser's steps, for subclasses made with make_shared.
  void initAsBillingAddressWithAddressObj(bool billing, const std::shared_ptr<QBaseAddress>& address,
                                          LocaleList countries, std::shared_ptr<QLocale> selected);

  // ---- life cycle: the form is set up, laid out for the selected country and its lists derived.
  void viewDidLoad() override;
  void bindLayout(platform::LayoutBinder& binder) override;
  std::optional<std::string> accessibilityScreenName() override { return std::string("Address"); }

  // ---- field set-ups (once, at load, in this order)
  void setupFirstNameTextField();
  void setupLastNameTextField();
  void setupCEPFieldForBrazil();
  void setupBrazilStreetNumberField();
  void setupAddressLine1TextField();
  void setupAddressLine2TextField();
  void setupAddressLine3_SuburbTextField();
  void setupCityTextField();
  void setupSingaporeCityField();
  void setupcityPaddingTextField();
  void setupStateTextField();
  void setupZipcodeTextField();
  void setupPhoneNumberTextField();
  void setupBrazilSteetComplement();
  void setupPorlandStreetNumberTextField();
  void setupCountryPickerView();
  void setupGlobalButton();

  // ---- re-purposing: each empties the field, gives it the role, its key path and resets it.
  void purposedToCityTextField(const FieldPtr& field);
  void purposedToStreetNumber(const FieldPtr& field);
  void purposedToBrazilStateTextField(const FieldPtr& field);
  void purposedToZipCode(const FieldPtr& field);

  // ---- drop-downs: `statePicker` feeds `stateOrProvincePicker` (the view argument is not used)
  void populateESProvince(const std::shared_ptr<QPickerView>& dropDown);
  void populateIRProvice(const std::shared_ptr<QPickerView>& dropDown);
  // The county picked in Ireland (the postal-code rule it drives comes with the form's reactions).
  void stateOrCountySelected(const std::string& name) override;
  std::shared_ptr<QStatePicker> statePicker;

  // ---- lists and flow
  void setupContainers();
  void setupViewForFlow();
  void setupSignInFlowView();
  void setupSignUpFlowView();

  // ---- country layouts
  void setupViewForCountry(std::int32_t country);
  void resetViewFromCountry(std::int32_t country);
  void initiateViewForCountry();
  void intoNewZealand();
  void outofNewZealand();
  void intoSingapore();
  void outofSingapore();
  void intoBrazil();
  void outofBrazil();
  void addressLine1ChangeIntoBrazil();
  void addressLine1ChangeOutofBrazil();
  void showBrazilFormAfterCEP();
  void intoIndia();
  void outofIndia();
  void intoFrance();
  void outofFrance();
  void intoSpain();
  void outofSpain();
  void intoGB();
  void outofGB();
  void intoIreland();
  void outofIreland();
  void intoPorland();
  void outofPorland();
  void intoHK();
  void outofHK();
  void intoMY();
  void outofMY();
  void intoGlobal();
  void outofGlobal();
  void intoGlobalOptional();
  void outofGlobalOptional();

  // ---- row operations
  void showStateRow();
  void hideStateRow();
  void showOnlyZipCodeOnStateRow();
  void showBothStateAndZipCodeView();
  void showStatePickerView();
  void hideStatePickerView();
  void showCityPaddingTextFieldForRatio(double ratio);
  void hideCityPaddingTextField();
  void showStatePaddingTextFieldForRatio(double ratio);
  void hideStatePaddingTextField();
  void showAddButton();
  void addButtonTapped();
  void showAddressLine3TextField();
  void hideAddressLine3TextField();
  void expandZipCodeTextField();
  void shortenZipCodeTextField();
  void showPorlandStreetNumberTextField();
  void hidePorlandStreetNumberTextField();

  // A change of country: the old country's layout out, the new one's in, every field given the
  // new country and its string table, and the field order following the fields shown. The same
  // country again changes nothing. (Stand-in for the form's country-change handling, which comes
  // with the address screens.)
  void selectCountry(const std::shared_ptr<QLocale>& country);

  // A place picked from the suggestions under address line 1 (the form's reaction comes with the
  // address screens; here the pick is only kept).
  void getUserSelectedAddress(const std::shared_ptr<QBaseAddress>& address) override;

  // ---- state
  bool isBillingAddress() const { return isBillingAddress_; }
  std::int32_t currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(std::int32_t flow) { currentUserFlow_ = flow; }
  bool isEditAddressFlow() const { return isEditAddressFlow_; }
  void setIsEditAddressFlow(bool edit) { isEditAddressFlow_ = edit; }
  const std::shared_ptr<QUserInputAddress>& address() const { return address_; }
  const LocaleList& acceptedCountryArray() const { return acceptedCountryArray_; }
  const std::shared_ptr<QLocale>& initialSelectedCountry() const { return initialSelectedCountry_; }
  // The country the form is laid out for.
  const std::shared_ptr<QLocale>& selectedCountry() const { return selectedCountry_; }
  bool autoStartEditing() const { return autoStartEditing_; }
  const ViewList& allTextFields() const { return allTextFields_; }
  const ViewList& visibleFields() const { return visibleFields_; }
  const std::optional<std::string>& cityPriorToSingapore() const { return cityPriorToSingapore_; }
  const std::shared_ptr<QBaseAddress>& lastSelectedSuggestion() const { return lastSelectedSuggestion_; }
  // The address string table of a two-letter country code: "quor.address.<code>" for the
  // countries with their own table, else "quor.address.global".
  static std::string stringTableForCountry(const std::string& countryCode);
  // The inner field of address line 1.
  std::shared_ptr<QGlobalFormTextField2ForSuggestions> line1() const { return addressLine1TextField->textField(); }

  // ---- outlets
  std::shared_ptr<QGlobalFormTextField_GA> firstNameTextField, lastNameTextField, CEPFieldForBrazil, brazilStreetNumber,
      brazilStreetComplement, porlandStreetNumberTextField, addressLine2TextField, addressLine3_SuburbTextField,
      cityTextField, SingaporeCityField, stateTextField, zipCodeTextField, phoneNumberTextField;
  std::shared_ptr<QGlobalFormTextFieldSuggested> addressLine1TextField;
  std::shared_ptr<QGlobalFormTextField2_IndiaZip> cityPaddingTextField;
  std::shared_ptr<platform::Button> addButton;
  std::shared_ptr<QPickerView> stateOrProvincePicker;
  std::shared_ptr<platform::Button> globalContinueButton;
  std::shared_ptr<platform::View> preferredAddressView;
  std::shared_ptr<platform::Button> assignPreferredAddressButton;
  std::shared_ptr<platform::View> separatorForBrazilStreetNumber, separatorForCityPaddingFieldField,
      separatorForStateZip;
  std::shared_ptr<platform::LayoutConstraint> CEPFieldHeightConstraint, addressLine1ViewHeightConstraint,
      addressLine2ViewHeightConstraint, addressLine3_SuburbViewHeightConstraint, brazilStreetComplementHeightConstraint,
      cityTextFieldHeightConstraint, cityFieldHeightConstraint, SingaporeHeightConstraint,
      stateTextFieldHeightConstraint, stateViewHeightConstraint, porlandStreetNumberHeight,
      brazilStreetNumberWidthConstraint, separatorBrazilStreetNumberWidth, cityPaddingWidthConstraint,
      cityPaddingWidthEqualConstraint, cityPaddingWidthRatioForBrazil, separatorCityPaddingFieldWidth,
      stateWidthConstraint, statePaddingFieldWidthRatio, statePaddingWidth, statePaddingSeparatorWidth,
      zipCodeTextFieldLeadingToSuperview, preferredAddressViewHeightConstraint;

 private:
  // The common steps of a field set-up after its configuration.
  struct Listing {
    std::uint64_t pageIndex = 0;
    bool optional = false;
    bool visible = true;    // joins visibleFields
    bool delegated = true;  // the screen is its delegate
    std::int32_t tableMask = 0;
  };
  void finishField(const FieldPtr& field, const std::string& keyPath, const Listing& listing);
  // The field's value of the record at its key path.
  void fillFromAddress(const FieldPtr& field);
  void setRequired(const FieldPtr& field, bool required);
  QGlobalFormTextField2::KeyPathReader addressReader() const;
  static void setLeading(const FieldPtr& field, double constant);
  static void setTrailing(const FieldPtr& field, double constant);
  static void setConstant(const std::shared_ptr<platform::LayoutConstraint>& c, double constant);
  static void setPriority(const std::shared_ptr<platform::LayoutConstraint>& c, double priority);

  bool isBillingAddress_ = false;
  std::int32_t currentUserFlow_ = 1;
  bool isEditAddressFlow_ = false;
  bool autoStartEditing_ = true;
  std::shared_ptr<QUserInputAddress> address_ = std::make_shared<QUserInputAddress>();
  LocaleList acceptedCountryArray_;
  std::shared_ptr<QLocale> initialSelectedCountry_;
  std::shared_ptr<QLocale> selectedCountry_;
  ViewList allTextFields_;
  ViewList visibleFields_;
  std::optional<std::string> cityPriorToSingapore_;
  std::shared_ptr<QBaseAddress> lastSelectedSuggestion_;
};

}  // namespace quor
