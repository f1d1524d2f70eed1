/*
 * Drives the new customer's first screen, from entered details to the next enrolment screen. Two
 * name fields report their validity into a shared list of invalid views, and that list together
 * with a check of the email text decides whether the continue button works. Continuing with
 * changed data runs an identity lookup, then either opens sign-in for a known customer or creates
 * an intent and pushes the address or card screen; unchanged data skips both calls. Reports from
 * the country picker rewrite the locale manager's settings and then every text on the page. The
 * cookie banner hangs on the country and on a stored acceptance date.
 */
#include "flows/signin/QSignUpViewController.h"

#include <algorithm>
#include <cstdlib>

#include "flows/address/QSignupFlowAddressViewController.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "flows/signin/QBaseSignInViewController.h"
#include "flows/signin/QSignInViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "records/QAddress.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QEnteredUserInfo.h"
#include "records/QErrorCodes.h"
#include "records/QIntent.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorPaymentInfo.h"
#include "records/QuorUserInfo.h"
#include "services/QAddressManager.h"
#include "services/QConstants.h"
#include "services/QEnrollmentManager.h"
#include "services/QIntentManager.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QFieldRules.h"
#include "text/QGlobalTextFieldFormatter.h"
#include "text/QLocalizedString.h"
#include "text/QValidator.h"
#include "text/SDKBundle.h"
#include "ui/QCountryPickerView.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QGlobalFormTextField2.h"
#include "ui/QLabel.h"
#include "ui/QLoadingViewController.h"

namespace quor {

namespace {

constexpr const char* kSignUpScreenStep = "sign_up";
constexpr const char* kReturnToSignInStep = "return_to_sign_in";
constexpr const char* kEnrollEvent = "QUC - New User Enroll";
// Seconds for the flip from this screen to sign-in.
constexpr double kFlipDuration = 0.75;
constexpr std::uint64_t kEmailMaximumLength = 256;
// Country codes for which the cookie banner may show; showCookieBannerIfNeeded compares them
// exactly, in upper case.
constexpr const char* kBannerCountries[] = {"IE", "FR", "PT", "PL", "GB", "ES"};

// Callbacks capture this weak pointer instead of the raw screen, so one that fires late finds
// nothing to lock and does nothing. It relies on shared_from_this, so the screen must already be
// owned by a shared_ptr, which rules out calling it from the constructor or the destructor.
std::weak_ptr<QSignUpViewController> weakSignUp(QSignUpViewController& screen) {
  return std::static_pointer_cast<QSignUpViewController>(screen.shared_from_this());
}

// An empty string counts as missing, just like an absent value. With first "" and second "Ana" the
// result is "Ana"; with neither filled it is "", which the caller reads as nothing to fill in.
std::string nonEmptyOr(const std::optional<std::string>& first, const std::optional<std::string>& second) {
  if (first && !first->empty()) return *first;
  if (second && !second->empty()) return *second;
  return std::string();
}

// The device's language, in which the cookie-acceptance date is written and read.
std::string deviceLanguage() {
  // Takes the first preferred language and falls back to "en-US" when the device lists none, since
  // front() on an empty list is undefined.
  const auto& languages = platform::Device::current().preferredLanguages;
  return languages.empty() ? std::string("en-US") : languages.front();
}

// Whole years from `then` to `now`, counted on the calendar (a year is not 365 days).
int wholeYearsBetween(double then, double now) {
  // Both dates are written in one fixed layout under a fixed locale, so the year, month and day
  // can be cut out by position whatever the device's language is.
  const auto thenParts = platform::DateFormatter::format(then, "yyyy-MM-dd", "en_US_POSIX");
  const auto nowParts = platform::DateFormatter::format(now, "yyyy-MM-dd", "en_US_POSIX");
  // A date that cannot be formatted counts as zero years, which the cookie check treats as an
  // acceptance that still holds.
  if (!thenParts || !nowParts) return 0;
  auto field = [](const std::string& text, std::size_t at, std::size_t length) {
    return std::atoi(text.substr(at, length).c_str());
  };
  int years = field(*nowParts, 0, 4) - field(*thenParts, 0, 4);
  // Month and day fold into one number that orders like the calendar: 15 June gives 615 and 14
  // June gives 614. From 2023-06-15 to 2024-06-14 the year difference is 1, but 614 is below 615,
  // so the result is 0; one day later it is 1.
  const int nowMonthDay = field(*nowParts, 5, 2) * 100 + field(*nowParts, 8, 2);
  const int thenMonthDay = field(*thenParts, 5, 2) * 100 + field(*thenParts, 8, 2);
  if (nowMonthDay < thenMonthDay) --years;
  return years;
}

// Builds a new QAddress and copies just the base part of the saved one into it, so whatever
// QAddress adds keeps its default. The caller gets a separate object, not the saved record itself,
// and null when nothing was saved.
std::shared_ptr<QAddress> addressFrom(const std::shared_ptr<QBaseAddress>& saved) {
  if (!saved) return nullptr;
  auto address = std::make_shared<QAddress>();
  static_cast<QBaseAddress&>(*address) = *saved;
  return address;
}

}  // namespace

QSignUpViewController::QSignUpViewController() : QViewController("QSignUpViewController3") {
  setTitle(QLocalizedString::localizedStringForKey("Sign Up"));
}

// Takes back the registrations made under this screen's pointer. The keyboard handlers matter
// most, because they capture the raw pointer and would run on a destroyed object if the
// notification centre kept them. Outlets are tested first, since the screen may be destroyed
// before its layout was bound.
QSignUpViewController::~QSignUpViewController() {
  for (const auto& field : {firstNameTextField_, lastNameTextField_}) {
    if (field) field->verifiedObservable().removeObserver(this);
  }
  if (countryPickerView_) countryPickerView_->selectedLocaleObservable().removeObserver(this);
  if (qsaTextField_) {
    if (auto input = qsaTextField_->textField()) input->removeTarget(this);
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::kKeyboardDidShowNotification);
  center.removeObserver(this, platform::kKeyboardWillHideNotification);
}

// Removes earlier registrations before adding new ones, so calling it twice still leaves one
// handler per notification. A new notification added here needs a matching removal in the
// destructor too.
void QSignUpViewController::registerForKeyboardNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(this, platform::kKeyboardDidShowNotification);
  center.removeObserver(this, platform::kKeyboardWillHideNotification);
  center.addObserver(this, platform::kKeyboardDidShowNotification,
                     [this](const platform::Notification& n) { keyboardWasShown(n, kDefaultKeyboardHeight); });
  center.addObserver(this, platform::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardWillBeHidden(n); });
}

// ---------------------------------------------------------------- life cycle

void QSignUpViewController::bindLayout(platform::LayoutBinder& b) {
  // The names are the keys by which the layout finds its outlets and actions, so a rename must be
  // made on both sides. The members stay null until this has run, which is why the other methods
  // test them before use.
  QViewController::bindLayout(b);
  b.outlet("qsaTextField", qsaTextField_);
  b.outlet("firstNameTextField", firstNameTextField_);
  b.outlet("lastNameTextField", lastNameTextField_);
  b.outlet("countryPickerView", countryPickerView_);
  b.outlet("signupHeaderLabel", signupHeaderLabel_);
  b.outlet("signUpDescriptionLabel", signUpDescriptionLabel_);
  b.outlet("signInSwitchDescriptionLabel", signInSwitchDescriptionLabel_);
  b.outlet("signInLabel", signInLabel_);
  b.outlet("signupButton", signupButton_);
  b.outlet("signInContainerView", signInContainerView_);
  b.outlet("cookieView", cookieView_);
  b.outlet("cookieViewLabel", cookieViewLabel_);
  b.outlet("cookieViewHeight", cookieViewHeight_);
  b.outlet("cookieTapGesture", cookieTapGesture_);
  b.outlet("learnMoreButton", learnMoreButton_);
  b.outlet("mainContentView", mainContentView_);
  b.outlet("separatorView", separatorView_);
  b.outlet("localeSelectorBorderline", localeSelectorBorderline_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.outlet("signInContainerViewFooterViewVerticalSpacingConstraint",
           signInContainerViewFooterViewVerticalSpacingConstraint_);
  b.action("signUp", [this] { signUp(); });
  b.action("learnMoreButtonTapped", [this] { learnMoreButtonTapped(); });
  // The tap has no work left to do here: gestureRecognizerShouldReceiveTouch already accepts the
  // cookie policy when the touch arrives.
  b.action("cookieTapped", [] {});
  b.action("userTappedSwitch", [this](platform::Control& sender) { userTappedSwitch(sender); });
}

// Builds the page in a set order: fields and picker first, then labels, then the imported values,
// and last the state of the continue button, which depends on all that came before.
void QSignUpViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  sendZNTScreenLoad(kSignUpScreenStep);
  registerForKeyboardNotifications();
  QSessionController::logFBEvent(kEnrollEvent);
  auto sdk = QSessionController::sharedInstance();
  sdk->setTimeOfSignUpScreenLoad(platform::Clock::current().wallTime());
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);

  // The gap between the sign-in block and the footer, once the content has its height.
  auto weak = weakSignUp(*this);
  // The wait lets layout finish, because the content height read inside is not settled yet at this
  // point. The screen may be gone by then, hence the weak pointer.
  platform::DispatchQueue::main().after(kGapRuleDelay, [weak] {
    auto self = weak.lock();
    if (!self || !self->signInContainerViewFooterViewVerticalSpacingConstraint_) return;
    auto scroll = self->scrollView();
    if (!scroll) return;
    const double d = scroll->contentSize().height - scroll->frame().height();
    // d is how far the content overflows the visible area. An overflow of 30 sets the gap to 30 +
    // 82 = 112, while content that fits (d of 0 or less) or overflows by 82 or more gets the plain
    // gap of 20.
    self->signInContainerViewFooterViewVerticalSpacingConstraint_->setConstant(d > 0 && d < 82 ? d + 82 : 20);
  });
  // Takes over the flag set from outside before loading. While it is true, signUp asks the
  // identity service even if the customer changed nothing.
  isUserLookUpRequired_ = isUserLookupRequiredFromFPScreen_;

  setupQSATextField();
  setupNameField(firstNameTextField_, true);
  setupNameField(lastNameTextField_, false);
  setupCountryPickerView();
  if (separatorView_) {
    separatorView_->setBackgroundColor(platform::Color::white(0.8));
    separatorView_->setHidden(false);
  }
  if (localeSelectorBorderline_) localeSelectorBorderline_->setBackgroundColor(platform::Color::white(0.8));
  setupLabels();
  // The name fields are reset before the import below, so the imported names are the last thing
  // written to them.
  for (const auto& field : {firstNameTextField_, lastNameTextField_}) {
    if (field) field->reset();
  }
  importUserInformation();
  for (const std::shared_ptr<platform::View>& v : std::initializer_list<std::shared_ptr<platform::View>>{
           signupHeaderLabel_, signUpDescriptionLabel_, signInSwitchDescriptionLabel_, signInLabel_, signupButton_}) {
    // These join the two name fields in the list that pickerReported walks to change the language.
    // The email field is not in that list and is refreshed on its own by refreshQSATextField.
    if (v) mutableVisibleTextFields().push_back(v);
  }
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  setLastViewAboveFooter(signInContainerView_);
  // Clearing the flag first makes the handler see a change when the page already opens in Chinese,
  // so the layout adjustment runs on load as well.
  currentLocaleIsNonRoman_ = false;
  handleNonRomanLocaleNotification();
  enableDisableRightBarButton();
}

void QSignUpViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  // The locale may have changed while another screen was in front. The picker is moved only when
  // the page's language or country number differs from the manager's, which spares a needless
  // selection on an ordinary return.
  if (countryPickerView_ && sdkLocale &&
      (!pageLocale_ || pageLocale_->languageEnum != sdkLocale->languageEnum ||
       pageLocale_->countryNumber != sdkLocale->countryNumber)) {
    countryPickerView_->setToSelectedLocale(sdkLocale);
  }
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    resetOffsetOfTheScrollViewToZero(scroll);
  }
  if (countryPickerView_) countryPickerView_->hideCountryPicker();
  // Sets the step name under which leaving the flow from here is recorded.
  setCurrentAbondonScreenForZNT(std::string(kSignUpScreenStep));
  // What the platform does as the screen joins its container (Cancel at the root).
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
  setLeftNavButtonTitle(localized("Cancel"));
  setLeftNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  updateNavBar();
  enableDisableRightBarButton();
  // Decides about the banner again at each appearance, since the stored acceptance may have been
  // written or have run out in the meantime. It is not animated because the page is only now
  // coming into view.
  showCookieBannerIfNeeded(false);
}

void QSignUpViewController::viewDidAppear(bool animated) {
  QViewController::viewDidAppear(animated);
  setupCookieBanner();
}

void QSignUpViewController::viewWillDisappear(bool animated) {
  QViewController::viewWillDisappear(animated);
  // Leaving the screen with the banner up is taken as accepting it.
  if (cookieViewHeight_ && cookieViewHeight_->constant() > 0) acceptCookiePolicy(true);
}

void QSignUpViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  keepFooterAtBottom(signInContainerView_, spacingBeforeFooter_);
}

// ---------------------------------------------------------------- set-up

void QSignUpViewController::setupQSATextField() {
  if (!qsaTextField_) return;
  qsaTextField_->setDelegate(std::dynamic_pointer_cast<QSATextFieldDelegate>(selfPointer()));
  // The same rule serves the field's own error display, refreshQSATextField and isEmailValid, so
  // the message shown and the state of the button cannot disagree.
  qsaTextField_->setValidationRule([](const std::string& text) { return validationRule(text); });
  qsaTextField_->setMaximumLength(kEmailMaximumLength);
  qsaTextField_->setRegExAcceptedCharacters("[a-zA-Z0-9@.]*");
  if (auto input = qsaTextField_->textField()) {
    input->setKeyboardType(platform::KeyboardType::EmailAddress);
    input->setReturnKeyType(platform::ReturnKeyType::Next);
    input->setAutocapitalizationType(platform::AutocapitalizationType::None);
    input->setAutocorrectionType(platform::AutocorrectionType::No);
    std::weak_ptr<QSignUpViewController> weak = weakSignUp(*this);
    // Listens to each edit and to the end of editing, so the continue button follows the address
    // while it is typed. The screen's pointer is the key by which the destructor removes the
    // target.
    input->addTarget(
        this,
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->enableDisableRightBarButton();
        },
        platform::kControlEventEditingChanged | platform::kControlEventEditingDidEnd);
  }
  refreshQSATextField();
}

// Fetches the email field's texts again in the current language; it runs at set-up and after each
// reported locale.
void QSignUpViewController::refreshQSATextField() {
  if (!qsaTextField_) return;
  const std::string title = localized("Email address");
  if (auto input = qsaTextField_->textField()) input->setPlaceholder(title);
  if (auto label = qsaTextField_->titleLabel()) label->setText(title);
  if (auto error = qsaTextField_->errorLabel()) {
    const auto input = qsaTextField_->textField();
    // The error text is worked out from what the field holds now, so a message already shown
    // changes language too. A valid address gives an empty string.
    error->setText(validationRule(input ? input->storedText() : std::string()).value_or(""));
  }
}

// Returns the message to show, or nothing when the address is valid. The empty case comes first so
// that it gets its own wording; two dots in a row are refused here before the general validator is
// asked.
std::optional<std::string> QSignUpViewController::validationRule(const std::string& email) {
  if (email.empty()) return localized("Enter Email address");
  if (email.find("..") != std::string::npos) return localized("Invalid email address");
  if (!QValidator::isValidEmail(email)) return localized("Invalid email address");
  return std::nullopt;
}

// A field that is missing or has no inner input counts as invalid, so signUp may use both without
// testing them again once this has returned true.
bool QSignUpViewController::isEmailValid() const {
  auto input = qsaTextField_ ? qsaTextField_->textField() : nullptr;
  return input && !validationRule(input->storedText()).has_value();
}

// Sets up either name field from one description: the flag picks its texts, rule, return key, page
// index and inset. The first name leads on with Next, while the last name ends with Go, which
// goButtonPressed turns into a sign-up.
void QSignUpViewController::setupNameField(const std::shared_ptr<QGlobalFormTextField2>& field, bool first) {
  if (!field) return;
  field->setUpWithValidationRule(
      {.placeHolderString = first ? "First Name" : "Last Name",
       .validationRule = first ? QFieldRules::validationFirstName() : QFieldRules::validationLastName(),
       .postProcessing =
           [](const std::string& text) {
             // Cuts blanks at both ends and keeps those inside. In "  Ana " the first letter is at
             // 2 and the last at 4, so 4 - 2 + 1 = 3 characters remain; a text of nothing but
             // blanks becomes empty.
             const auto begin = text.find_first_not_of(' ');
             if (begin == std::string::npos) return std::string();
             return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
           },
       .returnKeyType = first ? platform::ReturnKeyType::Next : platform::ReturnKeyType::Go,
       .formatter = std::make_shared<QGlobalTextFieldFormatter>(std::nullopt, 24, 0, std::nullopt, " "),
       .autoCaptalizationType = platform::AutocapitalizationType::Words});
  // Blanks at both ends never reach the service.
  if (!field->postProcessing()) {
    field->setPostProcessing([](const std::string& text) {
      const auto begin = text.find_first_not_of(' ');
      if (begin == std::string::npos) return std::string();
      return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
    });
  }
  field->hideTopBorderView();
  field->setPageIndex(first ? 2 : 3);
  field->setDelegate(std::static_pointer_cast<QGlobalFormTextFieldNextButtonProtocol>(selfPointer()));
  // The two names share a row: each keeps its content clear of the middle.
  const auto inset = first ? field->trailingSpaceForAddClearErrorImage() : field->leadingSpaceForTextField();
  if (inset) inset->setConstant(kNameFieldInset);
  std::weak_ptr<QSignUpViewController> weak = weakSignUp(*this);
  // The observer is stored in the field it watches, so a strong pointer here would make the field
  // keep itself alive.
  std::weak_ptr<QGlobalFormTextField2> weakField = field;
  field->verifiedObservable().addObserver(this, [weak, weakField](const bool&, const bool& verified) {
    auto self = weak.lock();
    auto observed = weakField.lock();
    if (self && observed) self->nameVerifiedChanged(observed, verified);
  });
  // A name field starts out as invalid, which keeps the continue button off until the field
  // reports itself verified. The search prevents a second entry, which nameVerifiedChanged would
  // not fully remove because it erases one at a time.
  auto& invalid = mutableViewsWithInvalidInput();
  if (std::find(invalid.begin(), invalid.end(), field) == invalid.end()) invalid.push_back(field);
  mutableVisibleTextFields().push_back(field);
}

// Keeps each field in the invalid list at most once: a verified field is taken out, an unverified
// one put in if absent, and a repeated report changes nothing. The button is then worked out again
// from the list.
void QSignUpViewController::nameVerifiedChanged(const std::shared_ptr<QGlobalFormTextField2>& field, bool verified) {
  auto& invalid = mutableViewsWithInvalidInput();
  auto it = std::find(invalid.begin(), invalid.end(), field);
  if (verified && it != invalid.end()) invalid.erase(it);
  if (!verified && it == invalid.end()) invalid.push_back(field);
  enableDisableRightBarButton();
}

// The observer is added before the first selection at the end, so a report caused by that
// selection is not missed by pickerReported.
void QSignUpViewController::setupCountryPickerView() {
  if (!countryPickerView_) return;
  std::weak_ptr<QSignUpViewController> weak = weakSignUp(*this);
  countryPickerView_->selectedLocaleObservable().addObserver(
      this, [weak](const std::shared_ptr<QLocale>& oldLocale, const std::shared_ptr<QLocale>& newLocale) {
        if (auto self = weak.lock()) self->pickerReported(oldLocale, newLocale);
      });
  auto locales = QLocaleManager::sharedInstance();
  std::vector<QCountryPickerView::Element> rows;
  for (const auto& locale : locales->qlocaleList()) rows.emplace_back(locale);
  countryPickerView_->updateTitleLableFontSize(QFontManager::SDKFont(14), platform::Color::white(0.2));
  countryPickerView_->setupViewWithArray(rows, [](const QLocale& row) -> std::optional<std::string> {
    // Each row reads in its own language: "Canada (French)" is written as a French reader sees it.
    auto inOwnLanguage = [&row](const std::string& key) {
      // The English name serves as both key and default, so a row without a translation still
      // shows readable text.
      return QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
          key, std::nullopt, row.shortCountryName, SDKBundle::sdkBundle(), key, row.languageCode);
    };
    std::string title = inOwnLanguage(row.fullCountryName.value_or(""));
    // Rows with languageEnum 0 show the country alone; the others add their language in brackets,
    // which tells apart two rows of the same country.
    if (row.languageEnum != 0) title += " (" + inOwnLanguage(row.languageFullName.value_or("")) + ")";
    return title;
  });
  countryPickerView_->setToSelectedLocale(locales->sdkLocale());
}

void QSignUpViewController::setupLabels() {
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  // Gives a label its look, then its locale, then its content, which is an English text used as a
  // key. The labels can later be switched to another language through updateWithNewLocale.
  auto setUp = [&](const std::shared_ptr<QLabel>& label, const char* key, double size, double grey) {
    if (!label) return;
    label->setFont(QFontManager::SDKFont(size));
    label->setTextColor(platform::Color::white(grey));
    label->setLocale(sdkLocale);
    label->setContent(std::string(key));
  };
  setUp(signupHeaderLabel_, "New to Quor Riduvori?", 16, 0.2);
  setUp(signUpDescriptionLabel_,
        "That's okay, you can still checkout. You'll be asked to create an account during checkout.", 14, 0.4667);
  setUp(signInSwitchDescriptionLabel_, "Already have a Quor Riduvori account?", 12, 0.2);
  if (signInLabel_) {
    signInLabel_->setTextAlignment(platform::TextAlignment::Center);
    std::weak_ptr<QLabel> weakLabel = signInLabel_;
    // The label keeps this function, so it captures the label weakly to avoid a cycle. It reads
    // the locale from the label each time it runs, not once at set-up, so the text follows a later
    // change of language.
    signInLabel_->updateAttributeFunction([weakLabel](const std::vector<std::string>& pieces) {
      auto label = weakLabel.lock();
      auto locale = label ? label->locale() : nullptr;
      const std::string key = pieces.empty() ? std::string() : pieces.front();
      const std::string text = QLocalizedString::localizedStringForKeyDefaultValueCountryCodeInBundleCommentsInLanguage(
          key, std::nullopt, locale ? locale->shortCountryName : std::nullopt, SDKBundle::sdkBundle(), key,
          locale ? locale->languageCode : std::nullopt);
      platform::TextAttributes style;
      style.font = QFontManager::SDKFont(14);
      style.foregroundColor = platform::Color::white(0.4667);
      // The blanks on both sides are part of the styled text and set the link off from its
      // surroundings.
      return platform::AttributedString(" " + text + " ", style);
    });
    signInLabel_->setLocale(sdkLocale);
    signInLabel_->setAttributedContents({"Sign In"});
  }
  if (signupButton_) {
    signupButton_->setLocale(sdkLocale);
    signupButton_->setTitleContent(std::string("Continue as New Customer"));
  }
}

// ---------------------------------------------------------------- texts and bar

void QSignUpViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Cancel"));
  // This method may run more than once, so the recogniser is made only the first time; a second
  // one on the same view would open sign-in twice for one tap.
  if (signInContainerView_ && !signInTapGesture_) {
    std::weak_ptr<QSignUpViewController> weak = weakSignUp(*this);
    signInTapGesture_ =
        std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& recognizer) {
          auto self = weak.lock();
          // The customer asked for sign-in without a lookup having found an account, hence false.
          if (self && recognizer.view() == self->signInContainerView_) self->showSignInScreenForExistinUser(false);
        });
    signInContainerView_->addGestureRecognizer(signInTapGesture_);
  }
  setupCookieBanner();
}

// Presents the whole sign-in block to a screen reader as one link with a single label and hint, in
// place of the separate texts inside it.
void QSignUpViewController::setupAccessibilityOnView() {
  setLeftNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  if (signInContainerView_) {
    signInContainerView_->setIsAccessibilityElement(true);
    signInContainerView_->setAccessibilityLabel(localized("Already have a Quor Riduvori account?"));
    signInContainerView_->setAccessibilityHint(localized("Double tap to sign in."));
    signInContainerView_->setAccessibilityTraits(platform::kAccessibilityTraitLink);
  }
}

void QSignUpViewController::userTappedSwitch(platform::Control& sender) {
  std::weak_ptr<platform::View> weakSwitch = sender.shared_from_this();
  // The wait lets the switch settle, so isOn gives the state after the tap and the hint names the
  // opposite action. Only a weak pointer is held, and the work is dropped if the control has gone
  // or no screen reader is running.
  platform::DispatchQueue::main().after(kAccessibilityDelay, [weakSwitch] {
    auto box = std::dynamic_pointer_cast<QGlobalCTASwitch>(weakSwitch.lock());
    if (!box || !platform::Accessibility::isVoiceOverRunning()) return;
    box->setAccessibilityHint(localized(box->isOn()
                                            ? "Double tap, if you do not want to remember this user for future logins."
                                            : "Double tap, if you want to remember this user for future logins."));
  });
}

std::optional<std::string> QSignUpViewController::accessibilityScreenName() {
  return localized("Create a new account");
}

// With this screen alone on the stack there is nothing to go back to, so the left button runs the
// base class's right-button action instead. Deeper in the stack it simply goes back one screen.
void QSignUpViewController::leftBarButtonAction() {
  if (stackCount() < 2) {
    QViewController::rightBarButtonAction();
    return;
  }
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QSignUpViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  // Holds the screen through the base class's handling, which may close the flow and drop the last
  // other reference while this method is still running.
  auto keep = selfPointer();
  // Forgets the sign-in screen once the cancel prompt is answered with button 1, so a later visit
  // builds a new one.
  if (alertView.tag() == kCancelConfirmationAlertTag && buttonIndex == 1) signInViewController_.reset();
  QViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
}

// The keyboard's Go key follows the same gate as the button itself.
void QSignUpViewController::goButtonPressed() {
  if (signupButton_ && signupButton_->isEnabled()) signUp();
}

// Completes the chain of the Next keys: email leads to the first name.
void QSignUpViewController::textFieldDidFinishEditing(QSATextField&) {
  if (firstNameTextField_) firstNameTextField_->startEditing();
}

void QSignUpViewController::learnMoreButtonTapped() {
  // Opening the alert takes the customer out of the email field, so validation is suspended to
  // keep an error from appearing for a half-typed address. The OK action turns it on again, so
  // another button added here must do the same.
  if (qsaTextField_) qsaTextField_->shouldValidationTakePlace(false);
  auto alert = platform::AlertController::alertControllerWithTitle(
      std::nullopt, localized("Your email address will be used to send you your order confirmation."),
      platform::AlertControllerStyle::Alert);
  std::weak_ptr<QSATextField> field = qsaTextField_;
  alert->addAction(
      platform::AlertAction::actionWithTitle(localized("OK"), platform::AlertActionStyle::Default, [field](auto&) {
        if (auto f = field.lock()) f->shouldValidationTakePlace(true);
      }));
  QSessionController::sharedInstance()->setSharedAlertController(alert);
  presentViewController(alert, true, nullptr);
}

// ---------------------------------------------------------------- continue

void QSignUpViewController::enableDisableRightBarButton() {
  if (!signupButton_) return;
  // Only valid names and a valid address may go to the service.
  const bool enabled = viewsWithInvalidInput().empty() && isEmailValid();
  signupButton_->setEnabled(enabled);
  // A disabled button carries no hint, since a double tap would do nothing.
  signupButton_->setAccessibilityHint(enabled ? localized("Double tap to Create Account / enroll.") : std::string());
}

// True only if all three saved values exist and equal what the fields hold now. The country is not
// compared here; signUp looks at isCountryPickerChanged_ for that.
bool QSignUpViewController::areTextFieldsSameAsPrefilledUserInfo() const {
  auto saved = QDataModel::sharedInstance()->enteredUserInfo();
  if (!saved || !saved->firstName || !saved->lastName || !saved->emailAddress) return false;
  const std::string email = qsaTextField_ && qsaTextField_->textField() ? qsaTextField_->textField()->storedText() : "";
  return firstNameTextField_ && lastNameTextField_ && firstNameTextField_->getAnswer() == *saved->firstName &&
         lastNameTextField_->getAnswer() == *saved->lastName && email == *saved->emailAddress;
}

// Copies the fields into the shared record, creating it on first use. A missing field is saved as
// an empty string, not left at its old value.
void QSignUpViewController::saveToUserInfo() {
  auto model = QDataModel::sharedInstance();
  auto info = model->enteredUserInfo();
  if (!info) {
    info = std::make_shared<QEnteredUserInfo>();
    model->setEnteredUserInfo(info);
  }
  info->firstName = firstNameTextField_ ? firstNameTextField_->getAnswer() : std::string();
  info->lastName = lastNameTextField_ ? lastNameTextField_->getAnswer() : std::string();
  info->emailAddress =
      qsaTextField_ && qsaTextField_->textField() ? qsaTextField_->textField()->storedText() : std::string();
  // Both addresses get the name, and either is created if absent. The country step below relies on
  // this, because it writes through one of them without a null test.
  for (auto* address : {&info->shippingAddress, &info->billingAddress}) {
    if (!*address) *address = std::make_shared<QBaseAddress>();
    (*address)->firstName = info->firstName;
    (*address)->lastName = info->lastName;
  }
  auto payment = model->paymentInfo();
  // The chosen country goes to a single address: shipping when the merchant requires one,
  // otherwise billing. The other keeps the country it had.
  auto& target = payment && payment->isShippingAddressRequired() ? info->shippingAddress : info->billingAddress;
  target->countryCode = selectedCountryforUserSignUp_;
}

// Fills the fields from what is already known, with the merchant's data ahead of what the customer
// entered earlier. The choice is made per value, so a merchant who gives only the email still
// leaves the names to the saved record.
void QSignUpViewController::importUserInformation() {
  auto model = QDataModel::sharedInstance();
  auto payment = model->paymentInfo();
  auto merchant = payment ? payment->userInfo() : nullptr;
  auto saved = model->enteredUserInfo();
  if (!merchant && !saved) return;
  auto value = [&](auto member, auto savedMember) {
    return nonEmptyOr(merchant ? merchant.get()->*member : std::nullopt,
                      saved ? saved.get()->*savedMember : std::nullopt);
  };
  const std::string first = value(&QuorUserInfo::firstName, &QEnteredUserInfo::firstName);
  const std::string last = value(&QuorUserInfo::lastName, &QEnteredUserInfo::lastName);
  const std::string email = value(&QuorUserInfo::emailAddress, &QEnteredUserInfo::emailAddress);
  // A value found in neither source leaves its field untouched instead of clearing it.
  if (!first.empty() && firstNameTextField_) firstNameTextField_->setTextFieldText(first);
  if (!last.empty() && lastNameTextField_) lastNameTextField_->setTextFieldText(last);
  if (!email.empty() && qsaTextField_ && qsaTextField_->textField()) qsaTextField_->textField()->setText(email);
}

// Handles the continue button and the Go key. It either moves on at once with unchanged data or
// starts the chain of identityLookup, identityLookupAnswered, createIntent and
// pushEnrolmentScreens.
void QSignUpViewController::signUp() {
  // Tests the fields again rather than trusting the button's state, and this also guarantees that
  // the email input read further down exists.
  if (!viewsWithInvalidInput().empty() || !isEmailValid()) return;
  view()->endEditing(true);
  // The short way needs all three: same texts, same country, and no lookup still owed. A
  // successful createIntent clears the last flag, so going back and continuing without edits makes
  // no new service call.
  if (areTextFieldsSameAsPrefilledUserInfo() && !isCountryPickerChanged_ && !isUserLookUpRequired_) {
    // An address screen pushed earlier is kept as the next controller and shown again as it was.
    // When the merchant needs no address none was kept, and a new card screen is built.
    if (auto next = nextController()) {
      if (auto nav = navigationController()) nav->pushViewController(next, true);
    } else {
      pushEnrolmentScreens(false);
    }
    sendZNTButtonClick(kSignUpScreenStep);
    return;
  }
  QLoadingViewController::sharedInstance()->showSpinner();
  // Cleared before the request goes out, so a country picked while the answer is pending counts as
  // a new change.
  isCountryPickerChanged_ = false;
  // A strong pointer keeps the screen alive until the service answers, even if the customer leaves
  // in the meantime.
  auto keep = std::static_pointer_cast<QSignUpViewController>(selfPointer());
  const std::string email = qsaTextField_->textField()->storedText();
  QEnrollmentManager::identityLookup(
      email, firstNameTextField_ ? std::optional<std::string>(firstNameTextField_->getAnswer()) : std::nullopt,
      lastNameTextField_ ? std::optional<std::string>(lastNameTextField_->getAnswer()) : std::nullopt,
      [keep](const std::optional<platform::Error>& error, bool existing) {
        keep->identityLookupAnswered(error, existing);
      });
  sendZNTButtonClick(kSignUpScreenStep);
}

// Takes the spinner down before anything else, so it is gone on the error path too. An error
// leaves the saved record as it was; the new details are stored only after a good answer.
void QSignUpViewController::identityLookupAnswered(const std::optional<platform::Error>& error, bool existing) {
  QLoadingViewController::sharedInstance()->hideSpinner();
  if (error) {
    handleError(error);
    return;
  }
  // The looked-up identity may differ from the one the address was saved for, so the old address
  // ID is dropped while the rest of the address stays.
  if (auto saved = QDataModel::sharedInstance()->enteredUserInfo(); saved && saved->shippingAddress) {
    saved->shippingAddress->addressID = std::nullopt;
  }
  QAddressManager::selfDestruct();
  saveToUserInfo();
  if (existing) {
    showSignInScreenForExistinUser(true);
    // Set here as well because showSignInScreenForExistinUser returns early without a navigation
    // controller and would then leave the flag as it was.
    isUserLookUpRequired_ = true;
  } else {
    createIntent();
  }
  // Only the weak reference is cleared; a sign-in screen just shown is held by the navigation
  // controller. The next visit will build a new one.
  signInViewController_.reset();
}

// Shows the spinner again, since the lookup's answer has just hidden it, and holds the screen
// until the intent call completes.
void QSignUpViewController::createIntent() {
  QLoadingViewController::sharedInstance()->showSpinner();
  auto keep = std::static_pointer_cast<QSignUpViewController>(selfPointer());
  QIntentManager::sharedInstance()->setIntentWithCompletion([keep](const auto& intent, const auto& error) {
    QLoadingViewController::sharedInstance()->hideSpinner();
    auto sdk = QSessionController::sharedInstance();
    // An answer without an error but also without an intent is treated as a failure and gets a
    // substitute error code. Either way the error is handled on screen first and then ends the
    // whole SDK session.
    if (error || !intent) {
      keep->handleError(error);
      sdk->closeSDKWithError(error ? *error : platform::Error(kQErrorDomain, kQErrorIntentSetUnexpected));
      return;
    }
    // The session gets its intent ID and active status before the next screens are pushed, so they
    // start with both in place.
    QIntentManager::sharedInstance()->setIntentIdForSession(intent->intentId());
    keep->saveToUserInfo();
    sdk->setCurrentSDKStatus(QSessionController::kStatusActive);
    keep->pushEnrolmentScreens(true);
    // Reached only after a successful intent; from now on signUp may take its short way.
    keep->isUserLookUpRequired_ = false;
  });
}

// Opens the card screen directly, or puts the address form in front of it when the merchant
// requires a shipping address. The flag tells the new screens whether they follow a fresh lookup
// or the short way through signUp.
void QSignUpViewController::pushEnrolmentScreens(bool afterFreshIdentityLookup) {
  auto nav = navigationController();
  if (!nav) return;
  auto card = std::make_shared<QPaymentInstrumentViewController>();
  card->setCurrentUserFlow(kEnrollingFlow);
  card->setAfterFreshIdentityLookup(afterFreshIdentityLookup);
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  if (!payment || !payment->isShippingAddressRequired()) {
    nav->pushViewController(card, true);
    return;
  }
  auto saved = QDataModel::sharedInstance()->enteredUserInfo();
  auto address = std::make_shared<QSignupFlowAddressViewController>(
      false, addressFrom(saved ? saved->shippingAddress : nullptr),
      QSessionController::sharedInstance()->acceptedShippingLocales(), QLocaleManager::sharedInstance()->sdkLocale());
  address->setCurrentUserFlow(kEnrollingFlow);
  address->setAfterFreshIdentityLookup(afterFreshIdentityLookup);
  address->setNextController(card);
  // Remembered so that signUp can show this same address screen again. The card screen is not
  // remembered here; it is reached through the address screen's own next controller.
  setNextController(address);
  nav->pushViewController(address, true);
}

// Opens sign-in and makes it the only screen on the stack. The argument tells it whether a lookup
// has found an account or the customer chose to sign in.
void QSignUpViewController::showSignInScreenForExistinUser(bool existing) {
  auto nav = navigationController();
  if (!nav) return;
  // The pointer is weak, so an earlier sign-in screen is reused only while something else still
  // holds it.
  auto signIn = signInViewController_.lock();
  if (!signIn) {
    signIn = std::make_shared<QSignInViewController>();
    signInViewController_ = signIn;
  }
  // Sign-in is given this screen before the stack is replaced, because afterwards the stack no
  // longer leads back here.
  signIn->setSignUpViewController(std::static_pointer_cast<QSignUpViewController>(selfPointer()));
  signIn->setIsExistingAccount(existing);
  // Pushed without animation because the flip below supplies the visible change. The stack is then
  // cut down to sign-in alone, which leaves no sign-up screen beneath it to go back to.
  nav->pushViewController(signIn, false);
  platform::View::transitionWithView(nav->view(), kFlipDuration, platform::kAnimationOptionTransitionFlipFromRight,
                                     nullptr, nullptr);
  nav->setViewControllers({signIn}, false);
  // The customer may come back with another identity in mind, so the next continue must ask the
  // service again.
  isUserLookUpRequired_ = true;
  sendZNTLinkClick(kReturnToSignInStep);
  sendZNTScreenLoad(kReturnToSignInStep);
}

// ---------------------------------------------------------------- country

void QSignUpViewController::pickerReported(const std::shared_ptr<QLocale>& oldLocale,
                                           const std::shared_ptr<QLocale>& newLocale) {
  if (!newLocale) return;
  // The picker reports its row item, which carries no numeric code: keep the table's own row.
  auto row = QLocale::initWithLocaleString(newLocale->getLocaleString());
  pageLocale_ = row ? row : newLocale;
  // Without an old locale this is a first selection and not a change by the customer, so it
  // neither forces a new lookup nor accepts cookies.
  if (oldLocale) {
    if (oldLocale->shortCountryName != newLocale->shortCountryName ||
        oldLocale->languageCode != newLocale->languageCode) {
      isCountryPickerChanged_ = true;
    }
    // Choosing a country while the banner is up counts as acceptance. Going from GB to FR
    // therefore stores today's date, and the check at the end of this method keeps the banner
    // folded.
    if (cookieViewHeight_ && cookieViewHeight_->constant() != 0) acceptCookiePolicy(true);
  }
  auto locales = QLocaleManager::sharedInstance();
  const std::string country = newLocale->shortCountryName.value_or("");
  const std::string language = newLocale->languageCode.value_or("");
  // The manager is updated before the texts are refreshed, since the non-Roman check and the
  // cookie banner below both read their locale from it.
  locales->setUserLocaleFromLocaleString(newLocale->getLocaleString());
  locales->setUserEnrolledCountry(country);
  // Language comes before country, so French in Canada gives "fr-CA".
  locales->setUserSelectedLocale(language + "-" + country);
  selectedCountryforUserSignUp_ = country;
  if (auto footer = footerView()) footer->setNeedsLayout();
  const std::string table = setStringTableForLanguage(language);
  for (const auto& entry : visibleTextFields()) {
    // Each entry gets its own copy, so one that alters its locale cannot affect the others or the
    // picker's item.
    auto copy = std::make_shared<QLocale>(*newLocale);
    // Form fields also need the string table's name, while other entries take the locale alone. An
    // entry of neither kind is passed over.
    if (auto field = std::dynamic_pointer_cast<QGlobalFormTextField2>(entry)) {
      field->updateWithNewLocale(copy, table);
    } else if (auto localised = std::dynamic_pointer_cast<QUIProtocol>(entry)) {
      localised->updateWithNewLocale(copy);
    }
  }
  // The email field is not among the visible entries walked above, so it is brought to the new
  // language separately.
  refreshQSATextField();
  setTitle(localized("Sign Up"));
  // The bar reads in the new language too.
  setLeftNavButtonTitle(localized("Cancel"));
  setLeftNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  setRightNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  updateNavBar();
  QSessionController::sharedInstance()->modifyNavBarForSandbox();
  handleNonRomanLocaleNotification();
  showCookieBannerIfNeeded(true);
}

// The language code is simply appended to the template, so an empty code gives the bare template.
std::string QSignUpViewController::setStringTableForLanguage(const std::string& languageCode) const {
  return stringTableNameTemplate_ + languageCode;
}

// Acts only on the step into Chinese ("zh"). Staying in it does not adjust the layout a second
// time, and leaving it just clears the flag so that a later return counts again.
void QSignUpViewController::handleNonRomanLocaleNotification() {
  const bool was = currentLocaleIsNonRoman_;
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  currentLocaleIsNonRoman_ = sdkLocale && sdkLocale->languageCode == "zh";
  if (!was && currentLocaleIsNonRoman_)
    QSessionController::sharedInstance()->adjustGUIForNonRomanLanguageIfApplicable();
}

// ---------------------------------------------------------------- cookie banner

void QSignUpViewController::setupCookieBanner() {
  if (!cookieViewLabel_) return;
  const std::string lead =
      localized("Quor Riduvori uses cookies and similar technologies. By using Quor Riduvori, you agree to our ");
  const std::string link = localized("use of cookies.");
  platform::TextAttributes style;
  style.font = QFontManager::SDKFont(14);
  style.foregroundColor = platform::Color::whiteColor();
  // The sentence and its link are separate translations joined into one text, so the first must
  // end with the blank that parts them.
  cookieViewLabel_->setAttributedText(platform::AttributedString(lead + link, style));
  cookieViewLabel_->setNumberOfLines(3);
  // A longer translation shrinks to fit the banner's three lines.
  cookieViewLabel_->setAdjustsFontSizeToFitWidth(true);
  // With a 14-point font this lets the text shrink as far as 1 point.
  cookieViewLabel_->setMinimumScaleFactor(1.0 / 14);
  // The range counts UTF-16 units, not bytes: an accented letter can take two bytes in UTF-8 but
  // is one unit, so byte lengths would shift the link in French or Polish. No address is attached;
  // attributedLabelDidSelectLinkWithURL supplies it.
  cookieViewLabel_->addLinkToURL(std::nullopt, {platform::Utf16::length(lead), platform::Utf16::length(link)});
  cookieViewLabel_->setDelegate(std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
  if (cookieView_) cookieView_->setBackgroundColor(platform::Color::white(0.463));
}

// Shows the banner when the country is on the list and no acceptance younger than a year is
// stored. It runs at each appearance and after each reported locale.
void QSignUpViewController::showCookieBannerIfNeeded(bool animated) {
  setupCookieBanner();
  auto sdkLocale = QLocaleManager::sharedInstance()->sdkLocale();
  const std::string country = sdkLocale ? sdkLocale->shortCountryName.value_or("") : "";
  const auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKCookieBannerAcceptedDate);
  if (!stored) {
    showCookieBanner_ = true;
  } else {
    // A stored value that is not a string or does not parse yields no date, and is then handled
    // like an expired one.
    const auto when = stored->is_string() ? platform::DateFormatter::parse(stored->get<std::string>(),
                                                                           kCookieDateFormat, deviceLanguage())
                                          : std::nullopt;
    // An acceptance of 10 March 2024 holds through 9 March 2025, when zero whole years have
    // passed. On 10 March 2025 the count is 1, so the date is removed and the banner is due again.
    if (when && wholeYearsBetween(*when, platform::Clock::current().wallTime()) < 1) {
      showCookieBanner_ = false;
    } else {
      QDataStorageManager::removeObjectForKey(kQSDKCookieBannerAcceptedDate);
      showCookieBanner_ = true;
    }
  }
  const bool bannerCountry = std::any_of(std::begin(kBannerCountries), std::end(kBannerCountries),
                                         [&](const char* c) { return country == c; });
  // Both conditions must hold; otherwise the height is 0, which also folds a banner left from the
  // previous country.
  applyCookieBannerHeight(bannerCountry && showCookieBanner_ ? kCookieBannerHeight : 0, animated);
}

void QSignUpViewController::acceptCookiePolicy(bool animated) {
  // Without a visible banner there is nothing to accept, so no date is written. Callers may
  // therefore call this without checking first.
  if (!cookieViewHeight_ || cookieViewHeight_->constant() <= 0) return;
  const auto today =
      platform::DateFormatter::format(platform::Clock::current().wallTime(), kCookieDateFormat, deviceLanguage());
  // If the date cannot be formatted nothing is stored; the banner still folds now but comes back
  // at the next check.
  if (today) QDataStorageManager::storeObject(nlohmann::json(*today), kQSDKCookieBannerAcceptedDate);
  applyCookieBannerHeight(0, animated);
}

void QSignUpViewController::applyCookieBannerHeight(double height, bool animated) {
  if (cookieViewHeight_) cookieViewHeight_->setConstant(height);
  // No constraint solver: the banner takes the constant as its height and hides at 0.
  if (cookieView_) {
    // Only the height changes; position and width stay as layout left them.
    const platform::Rect f = cookieView_->frame();
    cookieView_->setFrame({f.x(), f.y(), f.width(), height});
    cookieView_->setHidden(height <= 0);
  }
  // The closure holds the view weakly and lays it out inside the animation, so that the neighbours
  // move along with the banner.
  if (animated) {
    std::weak_ptr<platform::View> weakView = view();
    platform::View::animateWithDuration(kCookieAnimationDuration, [weakView] {
      if (auto v = weakView.lock()) v->layoutIfNeeded();
    });
  }
}

// ---------------------------------------------------------------- delegates

void QSignUpViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                                                const std::optional<std::string>&) {
  // Only the banner's own label opens the cookie page. The passed URL is ignored because the link
  // was added without one.
  if (&label == cookieViewLabel_.get()) showWebViewWithURLAndFooterView(QConstants::cookieURL(), nullptr);
}

bool QSignUpViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                const platform::Touch& touch) {
  // Other recognisers keep the base class's rule; the cookie banner's is told apart by identity.
  if (&recognizer != cookieTapGesture_.get()) return QViewController::gestureRecognizerShouldReceiveTouch(recognizer, touch);
  acceptCookiePolicy(true);
  // The policy is accepted for any touch this recogniser is asked about, but a touch on a button
  // is refused so that the button receives it. A touch whose view has gone is let through.
  return !std::dynamic_pointer_cast<platform::Button>(touch.view.lock());
}

// ---------------------------------------------------------------- event log

void QSignUpViewController::sendZNTLinkClick(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_LINK_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_CLICK_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}});
}

}  // namespace quor
