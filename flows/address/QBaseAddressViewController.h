#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flows/address/QAddShippingAddress.h"
#include "flows/address/QUserInputAddress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "records/QLocale.h"
#include "ui/QCountryPickerView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalFormSuggestionView.h"
#include "ui/QGlobalFormTextField2_IndiaZip.h"
#include "ui/QGlobalFormTextFieldSuggested.h"
#include "ui/QGlobalFormTextField_GA.h"
#include "ui/QLabel.h"
#include "ui/QPickerView.h"
#include "ui/QStatePicker.h"
#include "ui/QViewController.h"

namespace quor {

// The address screen: one form for every supported country, always made as one of its two flow
// classes (QSignupFlowAddressViewController, QSigninFlowAddressViewController), which decide what
// follows a successful save. Topic files: the fields (QBaseAddressViewController.cpp), the country
// layouts (...Layouts.cpp), the life cycle, save and routing (...Screen.cpp), the reactions to the
// customer's edits, the country change and the scrolling (...Events.cpp). Main thread only.
class QBaseAddressViewController : public QViewController,
                                   public suggestionViewDelegate,
                                   public QStatePickerDelegate,
                                   public QAddShippingAddress {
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

  // ---- life cycle (...Screen.cpp): the form is set up, laid out for the selected country and
  // its lists derived; every appearance writes the record into the fields, every disappearance
  // collects them.
  void viewDidLoad() override;
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<std::string> accessibilityScreenName() override;
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  void setupBasicView();
  void startEditing();
  void resetErrorAfterViewReappearing();

  // ---- heading and continue button
  // The heading's text key for the selected country, the flow and the address kind.
  std::string headingKey() const;
  void updateHeading();
  void enableNextButtonIfApplicable();
  void globalButtonContinueAction();
  void doneButtonClicked();
  void assignPreferredStatusButtonTouched();

  // ---- the record: fields into the record, the record into the fields
  void collectInformation();
  void populateFromAddress();
  void clearPage();
  bool addressChangedSinceLastSave();

  // ---- save and the routing of its answer
  void saveAddress();
  // What follows a successful save: the flow classes decide.
  virtual void customizationAfterSuccess() {}
  // The saved address as the card screen takes it: a plain copy (later edits of the form do not
  // reach it) with the service's acceptance flags.
  std::shared_ptr<QAddress> savedAddressForHandOff() const;
  void showAddressNotVerifiedScreen();
  void showAddressVerificationScreen(const std::shared_ptr<QAddress>& returned, bool isSignUpFlow);
  // The not-verified screen's "Save This Address": saved again as the customer's own.
  void getUserVerification() override;
  // The suggestions screen's pick: its postal fields, status and saved flag, then saved again.
  void updateAddressFromSuggestion(const std::shared_ptr<QAddress>& chosen);

  // ---- Back and the alerts
  void backAction();
  void leftBarButtonAction() override { backAction(); }
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;
  static constexpr std::int64_t kSaveChangesAlertTag = 33;

  // ---- event log
  // "edit_address" when editing, else "add_address".
  std::string eventStep() const { return isEditAddressFlow_ ? "edit_address" : "add_address"; }

  // ---- reactions to the fields (...Events.cpp)
  void addKVO();
  void removeKVO();
  void verifiedChanged(const std::shared_ptr<platform::View>& field, bool oldValue, bool newValue);
  void optionalChanged(const std::shared_ptr<platform::View>& field, bool optional);
  void hiddenChanged(const std::shared_ptr<platform::View>& field, bool hidden);
  void maximumReachedChanged(const std::shared_ptr<platform::View>& field, bool reached);
  void stateChanged(const std::shared_ptr<platform::View>& field, std::int32_t oldState, std::int32_t newState,
                    bool innerOfLine1);
  void boundsChanged();
  void countrySelectionChangedWithChange(const std::shared_ptr<QLocale>& oldCountry,
                                         const std::shared_ptr<QLocale>& newCountry);
  // The address string table of a country, kept as the one in use.
  std::string setStringTableForCountry(const std::string& countryCode);
  const std::string& stringTableNameTemplate() const { return stringTableNameTemplate_; }
  bool inIrelandAndSelectedCounty() const;
  void populateCountyTextField();
  void tryToRepopulateIrelandCounty();
  void autoPopulateFromBrazilCEP();
  void updateUserSelection(const std::shared_ptr<QBaseAddress>& address);
  void goButtonPressed() override;
  // Keyboard insets, the scroll into view and the space above the footer.
  void registerForKeyboardNotifications();
  void keyboardWasShownForAddress(const platform::Notification& notification);
  void keyboardWillBeHiddenForAddress(const platform::Notification& notification);
  void scrollToVisible(const std::shared_ptr<platform::View>& field);
  // The rows of the scroll view, top to bottom, hidden and collapsed rows taking no room; the
  // footer below the breadcrumb, at least kMinimumSpacingBeforeFooter under it.
  void layoutFormRows();
  static constexpr double kMinimumSpacingBeforeFooter = 30;
  static constexpr double kScrollTopInset = 25;
  static constexpr double kContinueTopSpacing = 15;
  static constexpr double kScrollBottomMargin = 30;
  static constexpr double kScrollDelay = 0.3;
  static constexpr double kDefaultKeyboardHeight = 216;
  void applicationDidBecomeActiveNotification();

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
  // The county picked in Ireland: "Dublin" makes the postal code required, any other optional.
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

  // The country picker's programmatic choice (as a turn of its wheel): the country change runs.
  void selectCountry(const std::shared_ptr<QLocale>& country);

  // A place picked from the suggestions under address line 1.
  void getUserSelectedAddress(const std::shared_ptr<QBaseAddress>& address) override;

  // ---- state
  bool isBillingAddress() const { return isBillingAddress_; }
  unsigned long currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(unsigned long flow) { currentUserFlow_ = flow; }
  bool afterFreshIdentityLookup() const { return afterFreshIdentityLookup_; }
  void setAfterFreshIdentityLookup(bool after) { afterFreshIdentityLookup_ = after; }
  bool isAddBillingForAddPI() const { return isAddBillingForAddPI_; }
  void setIsAddBillingForAddPI(bool add) { isAddBillingForAddPI_ = add; }
  bool isAddBillingForEditPI() const { return isAddBillingForEditPI_; }
  void setIsAddBillingForEditPI(bool edit) { isAddBillingForEditPI_ = edit; }
  void setAutoStartEditing(bool start) { autoStartEditing_ = start; }
  const std::shared_ptr<QUserInputAddress>& savedAddress() const { return savedAddress_; }
  const std::shared_ptr<QLocale>& pageLocale() const { return pageLocale_; }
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
  std::shared_ptr<QGlobalCTAButton> globalContinueButton;
  std::shared_ptr<QLabel> headingLabel, breadcrumbLabel, displayPreferredAddressLabel, assignPreferredAddressLabel;
  std::shared_ptr<QCountryPickerView> countryContainerView;
  std::shared_ptr<platform::View> countryContainerViewTopBorderView, contactLocationContainerView, separatorForNames;
  std::shared_ptr<platform::View> preferredAddressView, displayPreferredAddressView, assignPreferredAddressView;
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
      zipCodeTextFieldLeadingToSuperview, preferredAddressViewHeightConstraint, breadcrumbHeightConstraint,
      continueBreadcrumbVerticalSpacingConstraint, contactLocationContainerViewHeightConstraintView,
      spacingBeforeFooter;

 protected:
  void addToVisibleFields(const std::shared_ptr<platform::View>& view) { visibleFields_.push_back(view); }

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
  // The screen as the shared pointer the delegates and delayed steps take.
  std::shared_ptr<QBaseAddressViewController> selfAddressScreen();
  // Postal code in the city field, city in the padding field (France, Spain, Poland), and back.
  void cityRowIntoPostalCodeThenCity();
  void cityRowBackToCity();
  // The field's value of the record at its key path.
  void fillFromAddress(const FieldPtr& field);
  void setRequired(const FieldPtr& field, bool required);
  QGlobalFormTextField2::KeyPathReader addressReader() const;
  static void setLeading(const FieldPtr& field, double constant);
  static void setTrailing(const FieldPtr& field, double constant);
  static void setConstant(const std::shared_ptr<platform::LayoutConstraint>& c, double constant);
  static void setPriority(const std::shared_ptr<platform::LayoutConstraint>& c, double priority);

  bool isBillingAddress_ = false;
  unsigned long currentUserFlow_ = 1;
  bool isEditAddressFlow_ = false;
  bool autoStartEditing_ = true;
  bool afterFreshIdentityLookup_ = false;
  bool isAddBillingForAddPI_ = false;
  bool isAddBillingForEditPI_ = false;
  bool observing_ = false;
  bool leavingWithoutSaving_ = false;
  std::shared_ptr<QUserInputAddress> address_ = std::make_shared<QUserInputAddress>();
  std::shared_ptr<QUserInputAddress> savedAddress_ = std::make_shared<QUserInputAddress>();
  std::shared_ptr<QLocale> pageLocale_;
  std::string stringTableNameTemplate_;
  std::map<const platform::View*, double> rowHeights_;
  // The form's rows top to bottom, as the layout file orders them: a field brought to the front
  // while it is edited moves in the subview list but keeps its place in the form.
  std::vector<std::weak_ptr<platform::View>> rowOrder_;
  LocaleList acceptedCountryArray_;
  std::shared_ptr<QLocale> initialSelectedCountry_;
  std::shared_ptr<QLocale> selectedCountry_;
  ViewList allTextFields_;
  ViewList visibleFields_;
  std::optional<std::string> cityPriorToSingapore_;
};

}  // namespace quor
