/*
 * Runs the screen where a customer picks a password and, depending on locale, a mobile number as
 * user name or a Brazilian CPF. Locale changes pass through localeSelectionHasChanged, which opens
 * or closes the optional rows before refreshing texts. Field edits come in through delegate
 * callbacks, are formatted and validated here, and end in enableDisableRightBarButton, which reads
 * isFormValid. The shared state is useMobileNumber_, isRememberMeVisible_ and the row constraints:
 * a CPF row of height 0 means that no CPF is required. viewDidLoad must set up the password field
 * before the first locale pass, since that pass updates its placeholder and reads its text.
 */
#include "flows/signin/QCreateAccountViewController.h"

#include <algorithm>

#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/signin/QRememberUserNameAndPreferenceView.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QEnteredUserInfo.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QConstants.h"
#include "services/QSignInManager.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QAdditions.h"
#include "text/QCountryEnum.h"
#include "text/QFormatter.h"
#include "text/QLocalizedString.h"
#include "text/QValidator.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLabel.h"
#include "ui/QWebViewController.h"

namespace quor {

namespace {

constexpr const char* kCreateAccountEvent = "QUC - New User Create Account";
constexpr double kMobileFooterConstant = 8;
// Spacing used while the remember-me row is closed. showRememberMeContainerView replaces it with
// 0, so the two functions must keep changing it together with the row height.
constexpr double kRememberMeSpacingHidden = 30;
// Counted in UTF-16 units, as shoudShowRememberMe measures the password with Utf16::length. A
// character outside the basic plane therefore counts as two.
constexpr std::size_t kPasswordLengthForRememberMe = 6;

// Reads a stored value as a yes/no flag, accepting a JSON boolean or a number, where 0 is false
// and 1 or 0.5 is true. A missing key and other types give false, so a stored string "true" also
// reads as false.
bool storedFlag(const char* key) {
  const auto stored = QDataStorageManager::retrieveObjectForKey(key);
  if (!stored) return false;
  if (stored->is_boolean()) return stored->get<bool>();
  if (stored->is_number()) return stored->get<double>() != 0;
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Compares against exact upper-case two-letter codes, so "GB" gives true while "gb" and the empty
// string give false.
bool QCreateAccountViewController::countryRequiresConsent(const std::string& country) {
  return country == "GB" || country == "IE" || country == "FR" || country == "ES" || country == "PL";
}

QCreateAccountViewController::QCreateAccountViewController() : QViewController("QCreateAccountViewController") {
  setTitle(QLocalizedString::localizedStringForKey("Create Account"));
  // The looked-up user name is a starting value. importUserInformation runs after it and replaces
  // it with the entered email address when a full name is present, so the order of these two steps
  // decides which one wins.
  username_ = QSignInManager::sharedInstance()->userNameAfterIdentityLookup();
  importUserInformation();
  setUpMobileNumberEnrollmentSupportedCountryList();
}

// The keyboard handlers capture a raw this, so they must be gone before the object is. The
// password field is shared and could outlive this screen, which is why its observer is removed
// here too.
QCreateAccountViewController::~QCreateAccountViewController() {
  if (passwordField_) passwordField_->verifiedObservable().removeObserver(this);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::kKeyboardDidShowNotification);
  center.removeObserver(this, platform::kKeyboardWillHideNotification);
}

// Gives delayed blocks and observers a handle that does not keep the screen alive. They lock it
// when they run and do nothing if the screen has gone in the meantime.
std::weak_ptr<QCreateAccountViewController> QCreateAccountViewController::weakSelf() {
  return std::static_pointer_cast<QCreateAccountViewController>(selfPointer());
}

// Falls back to an empty string when there is no SDK locale or it has no short country name, so
// callers can compare the result directly with a code such as "BR".
std::string QCreateAccountViewController::sdkCountry() const {
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  return locale ? locale->shortCountryName.value_or("") : "";
}

// ---------------------------------------------------------------- life cycle

void QCreateAccountViewController::bindLayout(platform::LayoutBinder& b) {
  // The base class binds its own outlets first. The names below are the link between the layout
  // and these members, so renaming one side alone breaks the connection.
  QViewController::bindLayout(b);
  b.outlet("headerLabel", headerLabel_);
  b.outlet("emailAddressLabel", emailAddressLabel_);
  b.outlet("emailAddress", emailAddress_);
  b.outlet("useMobileNumberLabel", useMobileNumberLabel_);
  b.outlet("mobileNumberContainerView", mobileNumberContainerView_);
  b.outlet("mobileNumberField", mobileNumberField_);
  b.outlet("mobileNumberCancelButton", mobileNumberCancelButton_);
  b.outlet("learnMoreButton", learnMoreButton_);
  b.outlet("mobileNumberLeftSeparatorView", mobileNumberLeftSeparatorView_);
  b.outlet("mobileNumberTopBorderView", mobileNumberTopBorderView_);
  b.outlet("mobileNumberBottomBorderView", mobileNumberBottomBorderView_);
  b.outlet("passwordField", passwordField_);
  b.outlet("cpfField", cpfField_);
  b.outlet("cpfContainerView", cpfContainerView_);
  b.outlet("rememberMeContainerView", rememberMeContainerView_);
  b.outlet("rememberMeHeaderLabel", rememberMeHeaderLabel_);
  b.outlet("rememberMeSwitch", rememberMeSwitch_);
  b.outlet("rememberMePreferencesLabel", rememberMePreferencesLabel_);
  b.outlet("createAccountButton", createAccountButton_);
  b.outlet("breadcrumbLabel", breadcrumbLabel_);
  b.outlet("footerDisclaimerLabel", footerDisclaimerLabel_);
  b.outlet("createAccountFooterBorderView", createAccountFooterBorderView_);
  b.outlet("cpfheightConstraint", cpfheightConstraint_);
  b.outlet("mobileNumberHeightConstraint", mobileNumberHeightConstraint_);
  b.outlet("useMobileNumberHeightConstraint", useMobileNumberHeightConstraint_);
  b.outlet("userMobileNumberFooterConstant", userMobileNumberFooterConstant_);
  b.outlet("rememberMeContainerHeightConstraint", rememberMeContainerHeightConstraint_);
  b.outlet("rememberMeCreateAccountVerticalSpacingConstraint", rememberMeCreateAccountVerticalSpacingConstraint_);
  b.action("createAccount", [this] { createAccount(); });
  b.action("userTappedRememberMeSwitch", [this] { userTappedRememberMeSwitch(); });
  b.action("learnMoreButtonTapped", [this] { learnMoreButtonTapped(); });
  b.action("switchBackToEmailAsUserName", [this] { switchBackToEmailAsUserName(); });
  b.action("cancel", [this] { leftBarButtonAction(); });
  b.action("dismissKeyboard", [this] { dismissKeyboard(); });
}

void QCreateAccountViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  // The CPF and mobile fields share one delegate, this screen, and its callbacks tell them apart
  // by address. The password field is left out because setUpPasswordField gives it a different
  // delegate protocol.
  for (const auto& field : {cpfField_, mobileNumberField_}) {
    if (!field) continue;
    field->textField()->setAutocorrectionType(platform::AutocorrectionType::No);
    field->setDelegate(std::dynamic_pointer_cast<QGlobalFormTextFieldProtocol>(selfPointer()));
  }
  sendZNTScreenLoad(kStep);
  QSessionController::logFBEvent(kCreateAccountEvent);
  if (mobileNumberField_) {
    mobileNumberField_->textField()->setKeyboardType(platform::KeyboardType::PhonePad);
    mobileNumberField_->setTextFieldPlaceholder(localized("Mobile Number"));
  }
  if (cpfField_) cpfField_->textField()->setKeyboardType(platform::KeyboardType::NumberPad);
  registerForKeyboardNotifications();
  // Must come before useMobileNumber_ is set to false below, because hideMobileNumberField returns
  // early when that flag is already off and would leave an open row as it was.
  hideMobileNumberField();
  if (mobileNumberBottomBorderView_) mobileNumberBottomBorderView_->setHidden(true);
  if (createAccountButton_) createAccountButton_->setEnabled(false);
  useMobileNumber_ = false;
  // shoudShowRememberMe keeps the row open once this flag is set, so it is cleared before the
  // first evaluation. The row then starts closed unless the password already holds six or more
  // units.
  isRememberMeVisible_ = false;
  setUpPasswordField();
  // Runs after setUpPasswordField so that the locale pass finds a configured field. It also
  // settles the mobile and CPF rows and recomputes the create button from their state.
  localeSelectionHasChanged();
  enableDefaultRememberMeIfNeccessary();
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  if (headerLabel_) {
    headerLabel_->setFont(QFontManager::SDKFont(16));
    headerLabel_->setTextColor(platform::Color::rgb255(51, 51, 51));
    headerLabel_->setLocale(sdkLocale);
    headerLabel_->setContent(std::string("Create Account"));
  }
  if (rememberMeHeaderLabel_) {
    rememberMeHeaderLabel_->setFont(QFontManager::SDKFont(14));
    rememberMeHeaderLabel_->setLocale(sdkLocale);
    rememberMeHeaderLabel_->setContent(std::string("Make signing in easy on this device"));
  }
  if (rememberMeContainerView_) rememberMeContainerView_->setBackgroundColor(platform::Color::rgb255(238, 238, 238));
  if (learnMoreButton_) learnMoreButton_->setHidden(true);
  for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
           emailAddressLabel_, headerLabel_, rememberMeHeaderLabel_}) {
    if (v) mutableVisibleTextFields().push_back(v);
  }
  // The footer may be absent, hence the check. Once set, the footer reports its events to this
  // screen.
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  // The password field's own set-up came after the base screen's accessibility pass.
  setupAccessibilityOnView();
}

void QCreateAccountViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
  updateNavBar();
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    resetOffsetOfTheScrollViewToZero(scroll);
  }
  // The locale may have changed while another screen was on top, so the CPF row is matched to the
  // current one again. Outside Brazil this also empties the CPF text.
  setupCPFForBrazilifRequired();
  setCurrentAbondonScreenForZNT(std::string(kStep));
  // Back from a legal page (or after the fields were cleared), an empty password is untouched
  // again: leaving ended its editing and judged it, but the customer has typed nothing to judge.
  if (passwordField_ && passwordField_->textFieldText().empty()) passwordField_->reset();
}

void QCreateAccountViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  // While the terms views are up, taking the focus would raise the keyboard over them, so the
  // screen leaves it where it is.
  if (areTermsViewsShowing_) return;
  // The visibility set by setupCPFForBrazilForLocale decides the first field: the CPF when it is
  // shown, otherwise the password.
  if (cpfField_ && !cpfField_->isHidden()) {
    cpfField_->textField()->becomeFirstResponder();
  } else if (passwordField_) {
    passwordField_->startEditing();
  }
}

// ---------------------------------------------------------------- set-up and texts

void QCreateAccountViewController::importUserInformation() {
  auto info = QDataModel::sharedInstance()->enteredUserInfo();
  if (!info || !info->firstName || info->firstName->empty() || !info->lastName || info->lastName->empty()) return;
  firstName_ = info->firstName;
  lastName_ = info->lastName;
  username_ = info->emailAddress;
}

// Builds the country and language pairs that may use a mobile number as user name. Canada needs
// two rows because checkIfLocaleisSupportedForMobileNumberEnrollment compares both codes: CA with
// fr matches the second Canadian row, while US with fr matches none.
void QCreateAccountViewController::setUpMobileNumberEnrollmentSupportedCountryList() {
  mobileNumberEnrollmentSupportedCountryList_.clear();
  const nlohmann::json rows[] = {
      {{"countryEnum", 2},
       {"fullCountryName", "United States"},
       {"shortCountryName", "US"},
       {"languageEnum", 0},
       {"languageCode", "en"},
       {"languageFullName", "English"}},
      {{"countryEnum", 1},
       {"fullCountryName", "Canada"},
       {"shortCountryName", "CA"},
       {"languageEnum", 0},
       {"languageCode", "en"},
       {"languageFullName", "English"}},
      {{"countryEnum", 1},
       {"fullCountryName", "Canada"},
       {"shortCountryName", "CA"},
       {"languageEnum", 1},
       {"languageCode", "fr"},
       {"languageFullName", "French"}},
      {{"countryEnum", 0},
       {"fullCountryName", "Australia"},
       {"shortCountryName", "AU"},
       {"languageEnum", 0},
       {"languageCode", "en"},
       {"languageFullName", "English"}},
  };
  for (const auto& row : rows) mobileNumberEnrollmentSupportedCountryList_.push_back(QLocale::initWithDictionary(row));
}

void QCreateAccountViewController::setUpPasswordField() {
  if (!passwordField_) return;
  // The validation rule is built from the username_ held at this moment, so username_ has to be
  // filled in before the call. The constructor does that before the view is loaded.
  passwordField_->setUpWithValidationRule({.placeHolderString = "Minimum 6 Characters",
                                           .validationRule = QValidator::validationQXOAccountPassword(username_),
                                           .secretField = true,
                                           .editable = true,
                                           .keyboardType = platform::KeyboardType::EmailAddress,
                                           .returnKeyType = platform::ReturnKeyType::Go,
                                           .autoCaptalizationType = platform::AutocapitalizationType::None});
  passwordField_->setPageIndex(2);
  passwordField_->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(selfPointer()));
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  // The second argument is a language tag such as "quor.fr". A missing locale or language code
  // gives "quor.en". The inner parentheses keep the fallback choice separate from the prefix.
  passwordField_->updateWithNewLocale(sdkLocale, "quor." + (sdkLocale ? sdkLocale->languageCode.value_or("en") : "en"));
  auto weak = weakSelf();
  // Fires with the old and new verified status. It keeps the field in the invalid-views list
  // exactly while it is unverified, then recomputes the button. The block holds the screen weakly
  // because the screen owns the field, and a strong reference would form a cycle that keeps both
  // alive.
  passwordField_->verifiedObservable().addObserver(this, [weak](const bool&, const bool& verified) {
    auto self = weak.lock();
    if (!self) return;
    self->enableDefaultRememberMeIfNeccessary();
    auto& invalid = self->mutableViewsWithInvalidInput();
    auto it = std::find(invalid.begin(), invalid.end(), self->passwordField_);
    if (verified && it != invalid.end()) invalid.erase(it);
    if (!verified && it == invalid.end()) invalid.push_back(self->passwordField_);
    self->enableDisableRightBarButton();
  });
  auto& invalid = mutableViewsWithInvalidInput();
  // A fresh password is not yet verified, so the field starts in the invalid list without waiting
  // for a status change. The search first prevents a second entry, which matters because the
  // observer erases a single one.
  if (std::find(invalid.begin(), invalid.end(), passwordField_) == invalid.end()) invalid.push_back(passwordField_);
  mutableVisibleTextFields().push_back(passwordField_);
  // Comes after the configuration above, so the field starts out untouched. The placeholder set
  // next replaces the one passed with the rule.
  passwordField_->reset();
  passwordField_->setTextFieldPlaceholder("Create Password");
}

void QCreateAccountViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  if (emailAddress_) {
    emailAddress_->setFont(QFontManager::SDKFont(16));
    emailAddress_->setTextColor(platform::Color::rgb255(153, 153, 153));
    // This label also serves as the source for going back: switchBackToEmailAsUserName reads its
    // text into username_, so the text must stay the plain address without decoration.
    emailAddress_->setText(username_.value_or(""));
  }
  if (mobileNumberCancelButton_) mobileNumberCancelButton_->setTitle(localized("Cancel"));
  if (createAccountButton_) createAccountButton_->setTitle(localized("Create Password"));
  setLeftNavButtonTitle(localized("Cancel"));
  setLeftNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  if (mobileNumberField_) mobileNumberField_->setTextFieldPlaceholder(localized("Mobile Number"));
  if (passwordField_) passwordField_->setTextFieldPlaceholder("Create Password");
  // A locale change can alter the default of the remember-me switch, because that default depends
  // on whether the locale is in the EU. The row is therefore evaluated again here.
  enableDefaultRememberMeIfNeccessary();
}

void QCreateAccountViewController::setupAccessibilityOnView() {
  if (mobileNumberField_) {
    mobileNumberField_->setTextFieldAccessibilityLabel(localized("Mobile Number"));
    mobileNumberField_->setTextFieldAccessibilityHint(localized("Mobile Number"));
  }
  if (passwordField_) {
    passwordField_->textField()->setAccessibilityLabel(localized("Create Password"));
    passwordField_->textField()->setAccessibilityHint(localized("Create Password"));
  }
  if (!useMobileNumberLabel_) return;
  useMobileNumberLabel_->setAccessibilityHint(localized("Double tap to use Mobile Number as Username"));
  // Takes a copy of the list, since removing recognizers from the label while walking its own list
  // could invalidate the loop. Clearing them first keeps repeated calls from stacking several
  // handlers on the label.
  const auto recognizers = useMobileNumberLabel_->gestureRecognizers();
  for (const auto& recognizer : recognizers) useMobileNumberLabel_->removeGestureRecognizer(recognizer);
  // VoiceOver is checked when this function runs, and the gesture is left off when it is not
  // running. showMobileNumberFieldForAccessibility checks again at tap time, in case it was
  // switched off in between.
  if (!platform::Accessibility::isVoiceOverRunning()) return;
  auto weak = weakSelf();
  auto tap = std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->showMobileNumberFieldForAccessibility();
  });
  // Both settings apply together: two fingers, tapping twice. A single-finger double tap does not
  // trigger this recognizer.
  tap->setNumberOfTapsRequired(2);
  tap->setNumberOfTouchesRequired(2);
  tap->setDelegate(selfPointer());
  useMobileNumberLabel_->addGestureRecognizer(tap);
}

void QCreateAccountViewController::registerForKeyboardNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Removing before adding makes the call repeatable. Without it a second registration could run
  // the keyboard handlers twice for one notification.
  center.removeObserver(this, platform::kKeyboardDidShowNotification);
  center.removeObserver(this, platform::kKeyboardWillHideNotification);
  center.addObserver(this, platform::kKeyboardDidShowNotification,
                     [this](const platform::Notification& n) { keyboardWasShown(n); });
  center.addObserver(this, platform::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardWillBeHidden(n); });
}

// Keeps the dismiss-keyboard tap from taking touches meant for the mobile number label. It climbs
// from the touched view through its parents, so a touch on a subview of the label counts as well.
// The touch is refused even without VoiceOver, in which case the show call does nothing and the
// label's own link handling can respond.
bool QCreateAccountViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                       const platform::Touch& touch) {
  if (&recognizer == dismissKeyboardTapGestureRecognizer().get() && useMobileNumberLabel_) {
    for (auto v = touch.view.lock(); v; v = v->superview()) {
      if (v != useMobileNumberLabel_) continue;
      showMobileNumberFieldForAccessibility();
      return false;
    }
  }
  return QViewController::gestureRecognizerShouldReceiveTouch(recognizer, touch);
}

void QCreateAccountViewController::showMobileNumberFieldForAccessibility() {
  if (platform::Accessibility::isVoiceOverRunning()) showMobileNumberField();
}

std::optional<std::string> QCreateAccountViewController::accessibilityScreenName() {
  return localized("Create Your Quor Riduvori Account");
}

// Applies the current locale to the whole screen. The mobile row is settled first and the CPF row
// second, because Brazil closes the mobile row and has to have the last word. The texts follow,
// since the email label's wording depends on the useMobileNumber_ value that those two steps leave
// behind.
void QCreateAccountViewController::localeSelectionHasChanged() {
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  checkIfLocaleisSupportedForMobileNumberEnrollment(sdkLocale);
  setupCPFForBrazilForLocale(sdkLocale);
  setUpTermsPrivacyCommunicationLinks();
  if (breadcrumbLabel_) {
    platform::TextAttributes bold, plain;
    bold.font = QFontManager::SDKBoldFont(12);
    bold.foregroundColor = plain.foregroundColor = platform::Color::rgb255(119, 119, 119);
    plain.font = QFontManager::SDKFont(12);
    platform::AttributedString crumb(localized("Next") + ": ", bold);
    crumb.append(platform::AttributedString(localized("Review & confirm your payment details"), plain));
    breadcrumbLabel_->setAttributedText(crumb);
    breadcrumbLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  if (emailAddressLabel_) {
    emailAddressLabel_->setFont(QFontManager::SDKFont(11));
    emailAddressLabel_->setTextColor(platform::Color::rgb255(153, 153, 153));
    emailAddressLabel_->setLocale(sdkLocale);
    emailAddressLabel_->setContent(std::string(useMobileNumber_ ? "Email Address" : "Sign In Email Address"));
  }
  if (useMobileNumberLabel_) {
    const std::string text = localized("Use mobile number to sign in instead");
    useMobileNumberLabel_->setFont(QFontManager::SDKFont(11));
    useMobileNumberLabel_->setText(text);
    // The phrase is searched for inside the translated sentence, so the two translations must
    // match character for character. If they do not, the length is 0 and the sentence stays
    // without a link. The link carries no URL because attributedLabelDidSelectLinkWithURL
    // recognises this label by its address.
    const auto range = platform::rangeOf(text, localized("Use mobile number"));
    if (range.length > 0) useMobileNumberLabel_->addLinkToURL(std::nullopt, range);
    useMobileNumberLabel_->setDelegate(std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
  }
  if (rememberMePreferencesLabel_) {
    const std::string text = localized("Remember me on this device");
    rememberMePreferencesLabel_->setFont(QFontManager::SDKFont(12));
    rememberMePreferencesLabel_->setText(text);
    // Works like the mobile number link: a part of the sentence becomes tappable with no URL, and
    // the delegate opens the preferences panel when this label reports the tap.
    const auto range = platform::rangeOf(text, localized("on this device"));
    if (range.length > 0) rememberMePreferencesLabel_->addLinkToURL(std::nullopt, range);
    rememberMePreferencesLabel_->setDelegate(
        std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
  }
  setupLocalizationOnView();
}

void QCreateAccountViewController::setUpTermsPrivacyCommunicationLinks() {
  if (!footerDisclaimerLabel_) return;
  const std::string text = localized(
      "By tapping \"Create Account & Continue\", you agree to Quor Riduvori's Terms of Service and Privacy Policy, "
      "and agree to receive account notices from Quor Riduvori via email or electronically instead of by mail.");
  footerDisclaimerLabel_->setFont(QFontManager::SDKFont(10));
  footerDisclaimerLabel_->setText(text);
  // Both phrases are translated separately from the full text and looked up in it. A translation
  // that words one of them differently loses that link while the other still works.
  const auto terms = platform::rangeOf(text, localized("Terms of Service"));
  if (terms.length > 0) footerDisclaimerLabel_->addLinkToURL(QConstants::termsURL(), terms);
  const auto privacy = platform::rangeOf(text, localized("Privacy Policy"));
  if (privacy.length > 0) footerDisclaimerLabel_->addLinkToURL(QConstants::privacyURL(), privacy);
  footerDisclaimerLabel_->setDelegate(std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
}

// ---------------------------------------------------------------- mobile user name

void QCreateAccountViewController::setHeight(const std::shared_ptr<platform::View>& view,
                                             const std::shared_ptr<platform::LayoutConstraint>& c, double height) {
  if (c) c->setConstant(height);
  // No constraint solver: the row takes the constant as its height and hides at 0.
  if (view) {
    const platform::Rect f = view->frame();
    view->setFrame({f.x(), f.y(), f.width(), height});
    if (height <= 0) view->setHidden(true);
  }
}

void QCreateAccountViewController::checkIfLocaleisSupportedForMobileNumberEnrollment(
    const std::shared_ptr<QLocale>& locale) {
  // Country and language must both match one entry, and a null locale does not qualify. For
  // example, CA with en qualifies, while AU with fr does not.
  const bool qualifies =
      locale && std::any_of(mobileNumberEnrollmentSupportedCountryList_.begin(),
                            mobileNumberEnrollmentSupportedCountryList_.end(), [&](const auto& entry) {
                              return entry->shortCountryName == locale->shortCountryName &&
                                     entry->languageCode == locale->languageCode;
                            });
  // Three outcomes: a supported locale with the mobile row open keeps the row but drops the typed
  // number, since its format may not fit the new country. A supported locale in email mode offers
  // the link, and an unsupported one closes both the link and the row and returns to email mode.
  if (qualifies && useMobileNumber_) {
    resetMobileNumberTextField();
  } else if (qualifies) {
    setHeight(useMobileNumberLabel_, useMobileNumberHeightConstraint_, kUseMobileNumberRowHeight);
    if (useMobileNumberLabel_) useMobileNumberLabel_->setHidden(false);
  } else {
    setHeight(useMobileNumberLabel_, useMobileNumberHeightConstraint_, 0);
    if (createAccountFooterBorderView_) createAccountFooterBorderView_->setHidden(false);
    hideMobileNumberFieldElementsConstraints();
    resetMobileNumberTextField();
  }
}

void QCreateAccountViewController::resetMobileNumberTextField() {
  if (!mobileNumberField_) return;
  // Continuous validation goes off before the text is emptied, so that clearing the field is not
  // judged as missing input. The wrapper and its inner text field hold text separately here, which
  // is why both are emptied.
  mobileNumberField_->setContinuousValidation(false);
  mobileNumberField_->setErrorText("");
  mobileNumberField_->setTextFieldText("");
  mobileNumberField_->textField()->setText("");
  mobileNumberField_->setLabelTitle("");
}

void QCreateAccountViewController::showMobileNumberField() {
  if (createAccountFooterBorderView_) createAccountFooterBorderView_->setHidden(true);
  if (mobileNumberLeftSeparatorView_) mobileNumberLeftSeparatorView_->setHidden(false);
  // Lets a repeated call stop here, so an open row is not laid out again and its focus is not
  // requested twice. The flag is set right after, because the later button update depends on it.
  if (useMobileNumber_) return;
  useMobileNumber_ = true;
  if (mobileNumberField_) mobileNumberField_->setIsLastFormField(true);
  // The height has to be followed by the setHidden(false) loop below, as setHeight does not reveal
  // a view that an earlier height of 0 has hidden.
  setHeight(mobileNumberContainerView_, mobileNumberHeightConstraint_, kTextFieldHeight);
  for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
           mobileNumberField_, mobileNumberCancelButton_, mobileNumberContainerView_}) {
    if (v) v->setHidden(false);
  }
  if (userMobileNumberFooterConstant_) userMobileNumberFooterConstant_->setConstant(0);
  setHeight(useMobileNumberLabel_, useMobileNumberHeightConstraint_, 0);
  if (learnMoreButton_) learnMoreButton_->setHidden(false);
  if (mobileNumberField_) {
    mobileNumberField_->adjustViewForLeftSplitTextField();
    mobileNumberField_->showHideHeaderBorder(1);
    mobileNumberField_->showHideFooterBorder(1);
  }
  for (const auto& line : {mobileNumberTopBorderView_, mobileNumberBottomBorderView_}) {
    if (line) line->setHidden(false);
  }
  if (emailAddressLabel_) emailAddressLabel_->setContent(std::string("Email Address"));
  // From here on the form also needs a valid phone number, so a button that was enabled by the
  // password alone becomes disabled until the number is filled in.
  enableDisableRightBarButton();
  auto weak = weakSelf();
  // Focus waits for kAnimationDelay so that the row has been opened before the keyboard is
  // requested.
  platform::DispatchQueue::main().after(kAnimationDelay, [weak] {
    auto self = weak.lock();
    if (self && self->mobileNumberField_) self->mobileNumberField_->textField()->becomeFirstResponder();
  });
}

void QCreateAccountViewController::hideMobileNumberFieldElementsConstraints() {
  setHeight(mobileNumberContainerView_, mobileNumberHeightConstraint_, 0);
  for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
           mobileNumberField_, mobileNumberContainerView_, mobileNumberCancelButton_, mobileNumberLeftSeparatorView_,
           mobileNumberBottomBorderView_}) {
    if (v) v->setHidden(true);
  }
  // Must be cleared before the button is recomputed, because isFormValid demands a phone number
  // for as long as the flag is set. The typed number itself is left in the field.
  useMobileNumber_ = false;
  enableDisableRightBarButton();
}

void QCreateAccountViewController::hideMobileNumberField() {
  if (mobileNumberLeftSeparatorView_) mobileNumberLeftSeparatorView_->setHidden(true);
  // The flag is tested before hideMobileNumberFieldElementsConstraints clears it. In email mode
  // there is no open row to close, so the link row and labels are left alone, which matters in
  // locales where the link must stay hidden.
  if (!useMobileNumber_) return;
  hideMobileNumberFieldElementsConstraints();
  if (userMobileNumberFooterConstant_) userMobileNumberFooterConstant_->setConstant(kMobileFooterConstant);
  setHeight(useMobileNumberLabel_, useMobileNumberHeightConstraint_, kUseMobileNumberRowHeight);
  if (useMobileNumberLabel_) useMobileNumberLabel_->setHidden(false);
  auto weak = weakSelf();
  platform::DispatchQueue::main().after(kAnimationDelay, [weak] {
    auto self = weak.lock();
    if (self && self->createAccountFooterBorderView_) self->createAccountFooterBorderView_->setHidden(false);
  });
  if (learnMoreButton_) learnMoreButton_->setHidden(true);
  if (emailAddressLabel_) emailAddressLabel_->setContent(std::string("Sign In Email Address"));
}

void QCreateAccountViewController::switchBackToEmailAsUserName() {
  // The email label still shows the address while the mobile number is in use, so it can be read
  // back here. Without a label username_ keeps its value.
  if (emailAddress_) username_ = emailAddress_->text();
  hideMobileNumberField();
  setupCPFForBrazilifRequired();
  enableDisableRightBarButton();
  setFocusonRequiredField();
}

void QCreateAccountViewController::setFocusonRequiredField() {
  auto weak = weakSelf();
  // The country is read when the block runs, not when it is queued, so a locale change during the
  // delay sends the focus to the field that applies by then.
  platform::DispatchQueue::main().after(kAnimationDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->sdkCountry() == "BR" && self->cpfField_) {
      self->cpfField_->textField()->becomeFirstResponder();
    } else if (self->passwordField_) {
      self->passwordField_->startEditing();
    }
  });
}

void QCreateAccountViewController::learnMoreButtonTapped() {
  auto alert = platform::AlertController::alertControllerWithTitle(
      std::nullopt,
      localized("Quor Riduvori will use your email address to send you notifications when you've used or made changes "
                "to your Quor Riduvori account."),
      platform::AlertControllerStyle::Alert);
  alert->addAction(platform::AlertAction::actionWithTitle(localized("Ok"), platform::AlertActionStyle::Default));
  presentViewController(alert, true, nullptr);
}

// ---------------------------------------------------------------- CPF

void QCreateAccountViewController::setupCPFForBrazilifRequired() {
  setupCPFForBrazilForLocale(QLocaleManager::sharedInstance()->sdkLocale());
}

// Opens the CPF row for Brazil and closes it for other locales, including a null one. The
// constraint constant set here is more than layout: isTextFieldValid and validateTextField treat 0
// as "no CPF needed", so a change to the row height must keep that meaning.
void QCreateAccountViewController::setupCPFForBrazilForLocale(const std::shared_ptr<QLocale>& locale) {
  if (!cpfField_) return;
  const bool brazil = locale && locale->countryEnum == QCountryBR;
  if (brazil) {
    cpfField_->setHidden(false);
    setHeight(useMobileNumberLabel_, useMobileNumberHeightConstraint_, 0);
    // Brazil signs in by email with a CPF, so mobile mode is ended as well. This clears
    // useMobileNumber_, and its button update runs before the CPF row is open, which is why the
    // button is recomputed at the end.
    hideMobileNumberFieldElementsConstraints();
    if (mobileNumberContainerView_) mobileNumberContainerView_->setHidden(true);
    setHeight(cpfContainerView_, cpfheightConstraint_, kTextFieldHeight);
    if (cpfContainerView_) cpfContainerView_->setHidden(false);
    cpfField_->setTextFieldPlaceholder(localized("Add CPF"));
    cpfField_->setTextFieldPlaceholderHelperText(localized("XXX.XXX.XXX-XX"));
    if (mobileNumberField_) mobileNumberField_->textField()->setText("");
  } else {
    setHeight(cpfContainerView_, cpfheightConstraint_, 0);
    cpfField_->setHidden(true);
    if (cpfContainerView_) cpfContainerView_->setHidden(true);
    if (mobileNumberContainerView_ && useMobileNumber_) mobileNumberContainerView_->setHidden(false);
    // An old CPF must not survive a switch to another country, so the inner field and the
    // wrapper's copy are both emptied.
    cpfField_->textField()->setText("");
    cpfField_->setTextFieldText("");
  }
  enableDisableRightBarButton();
}

// Applies one edit to a copy of the text, strips it to digits, formats those and works out the
// caret. Returning false leaves the input untouched, which happens when digits are added to a full
// number. Positions are UTF-16 units, and a range reaching past the end is clamped first.
bool QCreateAccountViewController::applyCPFChange(platform::TextField& input, platform::TextRange range,
                                                  const std::string& replacement) {
  using platform::Utf16;
  std::string text = input.storedText();
  const std::size_t length = Utf16::length(text);
  const std::size_t location = std::min(range.location, length);
  const std::size_t removed = std::min(range.length, length - location);
  // The working range: where the edit goes in and how long the removal was.
  std::size_t position = location;
  std::size_t span = removed;
  if (removed > 0) {
    // A "." or "-" just before the caret takes the digit in front of it with it.
    std::size_t from = location;
    const std::string single = removed == 1 ? Utf16::substring(text, location, 1) : std::string();
    // With the text 123.456, deleting the "." at 3 moves the start to 2 and removes the 3 instead,
    // leaving 12.456 to be regrouped as 124.56. Removing just the separator would have no effect,
    // since the formatting would put it back.
    if (single == "-" || single == ".") from = location > 0 ? location - 1 : 0;
    if (single == " " && location > 0) from = location - 1;
    text = Utf16::replaceRange(text, from, removed, "");
    position = from;
    if (!text.empty()) {
      if (removed == 1 && from == 0 && replacement.empty()) {
        // The first digit deleted: the caret stays at the start.
        span = 1;
      } else {
        const std::size_t now = Utf16::length(text);
        const std::string before = from > 0 ? Utf16::substring(text, from - 1, 1) : std::string();
        // Covers deleting the last digit after a separator. In 123.4 the removal leaves "123."
        // with the start at 4, so position drops to 3 and then to 2 in the next step. The final +
        // 1 puts the caret at 3, the end of 123.
        if ((before == "-" || before == "." || before == " ") && from >= now) position = from - 1;
        if (replacement.empty() && position > 0) --position;
        span = 0;
      }
    }
  }
  auto digitsOf = [](const std::string& t) {
    std::string digits;
    for (char c : t) {
      if (isDigit(c)) digits += c;
    }
    return digits;
  };
  if (!replacement.empty()) {
    // The count is taken after the removal, so replacing selected digits in a full number is
    // accepted while typing one more is refused. Non-digits in the replacement are not rejected
    // here but dropped by digitsOf below.
    if (digitsOf(text).size() >= static_cast<std::size_t>(kBRCPFMax)) return false;
    // Inserted whole: a pasted number longer than a CPF goes in and leaves the form invalid.
    text = Utf16::replaceRange(text, std::min(position, Utf16::length(text)), 0, replacement);
  }
  const std::string formatted = QFormatter::formatCPF(digitsOf(text));
  input.setText(formatted);
  if (cpfField_) cpfField_->setTextFieldText(formatted);
  // The caret follows the separators the formatting added.
  const std::size_t before = Utf16::length(text), after = Utf16::length(formatted);
  std::size_t caret = position;
  // Typing 4 at the end of 123 gives 1234, which grouping turns into 123.4. Position 3 grows by
  // the one added character to 4, and the + 1 below makes it 5, right behind the new digit.
  if (after > before) {
    caret += after - before;
    // Inserting a digit at 9 in 123.456.789 makes the text one longer through a "-" that lands
    // behind the caret. Counting it would put the caret at 11. Going back to 9 lets the + 1 below
    // place it at 10, just after the inserted digit.
    if (caret == 10 && span == 0) caret = 9;
  }
  if (after > 0 && caret > after) caret = after - 1;
  // A span of 0 marks an insertion or an ordinary deletion, whose position was moved back by one
  // earlier. A deleted first digit keeps span 1, so its caret stays at 0. The clamp in the next
  // line covers carets past the end.
  caret = span == 0 ? caret + 1 : caret;
  input.setSelectedRange({std::min(caret, after), 0});
  return true;
}

// ---------------------------------------------------------------- remember-me

void QCreateAccountViewController::enableDefaultRememberMeIfNeccessary() {
  if (shoudShowRememberMe()) {
    showRememberMeContainerView();
  } else {
    hideRememberMeContainerView();
  }
}

bool QCreateAccountViewController::shoudShowRememberMe() const {
  // A pending cookie wipe overrides the rest and keeps the row closed, even when it is already
  // visible.
  if (storedFlag(kQSDKCookieShouldBeWiped)) return false;
  const std::string password = passwordField_ ? passwordField_->textFieldText() : std::string();
  if (platform::Utf16::length(password) >= kPasswordLengthForRememberMe) return true;
  // Makes the row stay once it has been shown: with six characters typed it opens, and deleting
  // back to three leaves it open. This keeps the form from jumping during corrections.
  return isRememberMeVisible_;
}

void QCreateAccountViewController::showRememberMeContainerView() {
  isRememberMeVisible_ = true;
  if (rememberMeSwitch_) {
    // A stored choice wins over the default, which is on outside the EU and off inside it. This
    // runs again on later passes while the row is open, so a tap that was not stored by
    // userTappedRememberMeSwitch would be overwritten.
    if (QDataStorageManager::hasObjectForKey(kQSDKRememberMeInteractionState)) {
      rememberMeSwitch_->setOn(storedFlag(kQSDKRememberMeInteractionState), true);
    } else {
      rememberMeSwitch_->setOn(!QLocaleManager::sharedInstance()->isCurrentLocaleInEU(), true);
    }
  }
  setHeight(rememberMeContainerView_, rememberMeContainerHeightConstraint_, kRememberMeHeight);
  if (rememberMeCreateAccountVerticalSpacingConstraint_)
    rememberMeCreateAccountVerticalSpacingConstraint_->setConstant(0);
  if (rememberMeContainerView_) rememberMeContainerView_->setHidden(false);
}

void QCreateAccountViewController::hideRememberMeContainerView() {
  isRememberMeVisible_ = false;
  // Turns the switch off without storing anything, so the customer's earlier choice is still there
  // when the row opens again. The container is hidden by setHeight through the height of 0.
  if (rememberMeSwitch_) rememberMeSwitch_->setOn(false, true);
  setHeight(rememberMeContainerView_, rememberMeContainerHeightConstraint_, 0);
  if (rememberMeCreateAccountVerticalSpacingConstraint_) {
    rememberMeCreateAccountVerticalSpacingConstraint_->setConstant(kRememberMeSpacingHidden);
  }
}

void QCreateAccountViewController::userTappedRememberMeSwitch() {
  if (!rememberMeSwitch_) return;
  // Stored as a JSON boolean, a form that storedFlag reads back. Its mere presence also ends the
  // use of the locale default in showRememberMeContainerView.
  QDataStorageManager::storeObject(nlohmann::json(rememberMeSwitch_->isOn()), kQSDKRememberMeInteractionState);
}

// ---------------------------------------------------------------- validity

bool QCreateAccountViewController::isTextFieldValid(const std::shared_ptr<platform::View>& textField) const {
  if (mobileNumberField_ && textField == mobileNumberField_) {
    const std::string text = mobileNumberField_->textField()->storedText();
    if (QAdditions::isStringEmptyOrWhitespace(text)) return false;
    // The number is checked against the enrolled country, with an empty string passed when none is
    // known.
    return QValidator::isPhoneNumberFieldValid(text,
                                               QLocaleManager::sharedInstance()->userEnrolledCountry().value_or(""));
  }
  if (cpfField_ && textField == cpfField_) {
    // A closed or missing CPF row counts as valid, otherwise customers outside Brazil could not
    // submit the form.
    if (!cpfheightConstraint_ || cpfheightConstraint_->constant() == 0) return true;
    const std::string digits = QAdditions::getPlainNumberFromFormatedString(cpfField_->textField()->storedText());
    // The length test comes first, so the validator sees only digit strings of exactly kBRCPFMax
    // characters.
    return digits.size() == static_cast<std::size_t>(kBRCPFMax) && QValidator::isCPFValid(digits);
  }
  return true;
}

bool QCreateAccountViewController::isFormValid() const {
  // The number matters in mobile mode alone. The password's own verified status is used rather
  // than a second check here, which keeps the button in step with what the field shows.
  if (useMobileNumber_ && !isTextFieldValid(mobileNumberField_)) return false;
  if (!passwordField_ || !passwordField_->getVerifiedStatus()) return false;
  return isTextFieldValid(cpfField_);
}

void QCreateAccountViewController::validateTextField(const std::shared_ptr<platform::View>& textField) {
  if (mobileNumberField_ && textField == mobileNumberField_ && useMobileNumber_) {
    const std::string text = mobileNumberField_->textField()->storedText();
    if (isTextFieldValid(mobileNumberField_)) {
      mobileNumberField_->setErrorText("");
    } else {
      // Text made up of spaces is invalid but not empty, so it gets "Invalid number", while an
      // untouched field gets "Please enter number".
      mobileNumberField_->setErrorText(localized(text.empty() ? "Please enter number" : "Invalid number"));
    }
  }
  if (cpfField_ && textField == cpfField_ && cpfheightConstraint_ && cpfheightConstraint_->constant() != 0) {
    const std::string digits = QAdditions::getPlainNumberFromFormatedString(cpfField_->textField()->storedText());
    // No digits asks for the CPF, and fewer than kBRCPFMax reads as invalid through
    // isTextFieldValid. Messages set here do not touch the button, so the editing callbacks update
    // that separately.
    if (digits.empty()) {
      cpfField_->setErrorText(localized("Enter CPF"));
    } else if (digits.size() > static_cast<std::size_t>(kBRCPFMax)) {
      // Only a paste brings more digits: no message, and the form stays invalid.
      cpfField_->setErrorText("");
    } else {
      cpfField_->setErrorText(isTextFieldValid(cpfField_) ? "" : localized("Invalid CPF"));
    }
  }
}

void QCreateAccountViewController::enableDisableRightBarButton() {
  if (!createAccountButton_) return;
  const bool valid = isFormValid();
  createAccountButton_->setEnabled(valid);
  // The hint is emptied along with disabling, so VoiceOver does not offer an action that the
  // button would refuse.
  createAccountButton_->setAccessibilityHint(valid ? localized("Double tap to Create Account / enroll.")
                                                   : std::string());
}

void QCreateAccountViewController::goButtonPressed() {
  // Relies on the button state that enableDisableRightBarButton last set, so changes to the form
  // must have gone through that function first. With the button disabled or absent, the key just
  // closes the keyboard.
  if (createAccountButton_ && createAccountButton_->isEnabled()) {
    createAccount();
  } else {
    view()->endEditing(true);
  }
}

void QCreateAccountViewController::clearTextFields() {
  if (mobileNumberField_) {
    mobileNumberField_->setTextFieldText("");
    mobileNumberField_->textField()->setText("");
  }
  if (passwordField_) {
    passwordField_->setTextFieldText("");
    passwordField_->textField()->setText("");
  }
}

// ---------------------------------------------------------------- back and cancel

void QCreateAccountViewController::leftBarButtonAction() { backAction(); }

void QCreateAccountViewController::backAction() {
  // The entries are emptied before the navigation lookup, so they are gone even if there is no
  // navigation controller or no payment screen to return to.
  for (const auto& field : {mobileNumberField_, cpfField_}) {
    if (!field) continue;
    field->setTextFieldText("");
    field->textField()->setText("");
  }
  auto nav = navigationController();
  if (!nav) return;
  for (const auto& screen : nav->viewControllers()) {
    if (std::dynamic_pointer_cast<QPaymentInstrumentViewController>(screen)) {
      nav->popToViewController(screen, true);
      // Leaves the loop at once, because popping changes the stack being walked. The first payment
      // screen from the bottom of the stack is the target, and without one this screen stays in
      // place.
      return;
    }
  }
}

void QCreateAccountViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  // Holds a reference for the length of the call, since the base handling may close the screen and
  // release its last owner while this function is still running.
  auto keep = selfPointer();
  if (alertView.tag() == kCancelConfirmationAlertTag && buttonIndex == 1) clearTextFields();
  QViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
}

// ---------------------------------------------------------------- field delegate

void QCreateAccountViewController::globalTextFieldDidBeginEditing(QGlobalFormTextField&,
                                                                  platform::TextField& textField) {
  setupKeyboard(std::dynamic_pointer_cast<platform::TextField>(textField.shared_from_this()));
  if (mobileNumberField_) mobileNumberField_->textField()->setPlaceholder(localized("(xxx) xxx - xxxx"));
  // The bottom line is coloured for editing while the mobile row is in use, and
  // globalTextFieldDidEndEditing sets it back to grey.
  if (mobileNumberBottomBorderView_ && useMobileNumber_) {
    mobileNumberBottomBorderView_->setBackgroundColor(platform::Color::rgb255(2, 151, 224));
  }
}

void QCreateAccountViewController::globalTextFieldDidEndEditing(QGlobalFormTextField& field, platform::TextField&) {
  // Ending the edit is the point at which a field is judged and its message shown. The button
  // follows, so that it reflects the text as finally entered.
  validateTextField(field.shared_from_this());
  enableDisableRightBarButton();
  if (mobileNumberBottomBorderView_ && useMobileNumber_) {
    mobileNumberBottomBorderView_->setBackgroundColor(platform::Color::rgb255(204, 204, 204));
  }
}

// Returns false for the mobile and CPF fields because the edit has already been written,
// formatted, into the field. Returning true would let the platform insert the same characters a
// second time. Other fields take the edit unchanged.
bool QCreateAccountViewController::globalTextFieldWithTextFieldShouldChangeCharactersInRange(
    QGlobalFormTextField& field, platform::TextField& textField, platform::TextRange range,
    const std::string& replacement) {
  if (mobileNumberField_ && &field == mobileNumberField_.get()) {
    // More than thirteen characters take no more typing; deletions still work.
    if (!replacement.empty() && platform::Utf16::length(textField.storedText()) > kMobileNumberMaxLength) return false;
    QValidator::formatPhoneNumberBasedonLocale(textField, replacement, range, sdkCountry());
    // The request for a number no longer fits once something is typed, so it goes at once. An
    // "Invalid number" message stays until validation runs again. Both sides are compared in
    // translated form, as the message was stored that way.
    if (mobileNumberField_->errorText() == localized("Please enter number")) mobileNumberField_->setErrorText("");
    mobileNumberField_->setTextFieldText(textField.storedText());
    if (mobileNumberField_->continuousValidation()) validateTextField(mobileNumberField_);
    enableDisableRightBarButton();
    return false;
  }
  if (cpfField_ && &field == cpfField_.get()) {
    const bool applied = applyCPFChange(textField, range, replacement);
    if (applied && cpfField_->continuousValidation()) validateTextField(cpfField_);
    enableDisableRightBarButton();
    // A deletion is excluded because it can also complete a number: trimming one digit from an
    // overlong paste may leave a valid CPF, and the focus should not leave while the customer is
    // still deleting.
    if (applied && !replacement.empty() && isTextFieldValid(cpfField_) && passwordField_) {
      // A complete, valid number moves on to the password.
      passwordField_->startEditing();
    }
    return false;
  }
  return true;
}

void QCreateAccountViewController::globalTextFieldShouldClear(QGlobalFormTextField& field,
                                                              platform::TextField& textField) {
  field.setTextFieldText("");
  textField.setText("");
  // The field is held weakly alongside the screen, so the delayed check is dropped if either has
  // gone by then. The delay lets the clearing finish before the empty field is judged.
  std::weak_ptr<platform::View> weakField = field.shared_from_this();
  auto weak = weakSelf();
  platform::DispatchQueue::main().after(DELAY_TO_VALIDATE_THE_FIELD, [weak, weakField] {
    auto self = weak.lock();
    auto observed = weakField.lock();
    if (self && observed) self->validateTextField(observed);
  });
}

bool QCreateAccountViewController::globalTextFieldShouldReturn(QGlobalFormTextField&, platform::TextField&) {
  // Checks the form itself instead of the button state, so the return key cannot submit an
  // incomplete form. The result is false in both cases, leaving the key without its default
  // effect.
  if (isFormValid()) createAccount();
  return false;
}

void QCreateAccountViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                                                       const std::optional<std::string>& url) {
  if (&label == useMobileNumberLabel_.get()) {
    showMobileNumberField();
    // Has to follow showMobileNumberField: if the locale is Brazil, this closes the mobile row
    // again and returns to email with a CPF. For other locales it keeps the row open.
    setupCPFForBrazilifRequired();
    return;
  }
  if (&label == footerDisclaimerLabel_.get()) {
    auto page = std::make_shared<QWebViewController>();
    page->setUrl(url);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
    return;
  }
  if (&label == rememberMePreferencesLabel_.get()) {
    if (platform::Accessibility::isVoiceOverRunning()) return;
    // Drops this screen's reference to an earlier panel before loading, so a failed load leaves
    // the member null and not pointing at the old one.
    userNameAndPreferenceView_.reset();
    auto loaded = platform::LayoutLoader::loadLayout("QRememberUserNameAndPreferenceView", selfPointer());
    if (!loaded || loaded->topLevelViews.empty()) return;
    // The first top-level view of the layout must be the panel itself. If it is of another type
    // the cast gives null and nothing is shown.
    auto panel = std::dynamic_pointer_cast<QRememberUserNameAndPreferenceView>(loaded->topLevelViews.front());
    if (!panel) return;
    userNameAndPreferenceView_ = panel;
    view()->addSubview(panel);
    panel->showRememberUserNameAndPreferencesView();
    return;
  }
  // Labels not handled above open their link in the web view. A link without a URL is ignored.
  if (url) showWebViewWithURL(*url);
}

}  // namespace quor
