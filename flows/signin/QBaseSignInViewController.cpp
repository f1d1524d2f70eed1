/*
 * Drives a username-and-password sign-in form, from focus and field checks to the handover to a
 * concrete screen that performs the sign-in. viewDidLoad() prepares the views and then takes one
 * of two paths: a remembered customer gets a filled, locked name and password focus, anyone else
 * starts in the name field. Text edits come in through the field delegate methods, which refresh
 * the error texts and the button from the same stored text. signIn() only forwards to
 * QSignInViewControllerProtocol, and createIntentOnSuccessSignIn() is the step to call once
 * sign-in has succeeded. Much of the work is deferred to later main-queue turns, so a call's
 * effect is often not visible when it returns.
 */
#include "flows/signin/QBaseSignInViewController.h"

#include <algorithm>

#include "flows/signin/QRememberUserNameAndPreferenceView.h"
#include "flows/signin/QSignUpViewController.h"
#include "flows/verify/QOTPEnterEmailViewController.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBinder.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QErrorCodes.h"
#include "records/QIntent.h"
#include "records/QLocale.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "records/QuorCheckoutButtonDelegate.h"
#include "services/QARMSessionManager.h"
#include "services/QIntentManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/QSignInManager.h"
#include "services/analytics/QGATracking.h"
#include "services/analytics/ZNTLogger.h"
#include "text/QFieldRules.h"
#include "text/QLocalizedString.h"
#include "text/QValidator.h"
#include "ui/QFontManager.h"
#include "ui/QFooterView.h"
#include "ui/QGlobalCTAButton.h"
#include "ui/QGlobalCTASwitch.h"
#include "ui/QLoadingViewController.h"
#include "ui/QNavigationController.h"

namespace quor {

namespace {

// Step names reported by sendZNTLinkClick() when the customer leaves through one of these two
// links.
constexpr const char* kForgotPasswordStep = "forgot_password";
constexpr const char* kSignUpStep = "sign_up";
// Seconds before the tick box's VoiceOver hint follows a tap.
constexpr double kAccessibilityDelay = 0.2;
constexpr double kSignUpFlipDuration = 0.75;
// The phone rule's countries, tried in this order; the rule does not depend on the checkout locale.
constexpr const char* kPhoneCountries[] = {"AU", "CA", "US"};

// An empty string counts as blank too, because find_first_not_of() finds nothing in it. Tabs and
// line breaks are treated like spaces, so " \t" is blank and " a" is not.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\n\r") == std::string::npos; }

// Whether the checkout locale's country offers the mobile number as a user name.
bool countryTakesMobileNumbers() {
  // A missing locale or country name becomes an empty string, which matches none of the three, so
  // the wording falls back to email only. The answer steers texts alone: isAcceptedPhoneNumber()
  // takes a phone number whatever this returns.
  auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  const std::string country = locale && locale->shortCountryName ? *locale->shortCountryName : std::string();
  return country == "US" || country == "AU" || country == "CA";
}

// The hint tells what the next double tap would do, so it is worded as the opposite of the current
// state: a ticked box speaks of not remembering the user.
std::string switchHint(bool on) {
  return localized(on ? "Double tap, if you do not want to remember this user for future logins."
                      : "Double tap, if you want to remember this user for future logins.");
}

}  // namespace

QBaseSignInViewController::QBaseSignInViewController(std::string nibName) : QViewController(std::move(nibName)) {
  setTitle(QLocalizedString::localizedStringForKey("Sign In"));
}

// The keyboard observers added in viewDidLoad() capture a plain `this`. They have to go before the
// object does, or the next keyboard notification would call into a destroyed screen. An observer
// added for another notification needs its own removal here.
QBaseSignInViewController::~QBaseSignInViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardDidShowNotification);
  platform::NotificationCenter::defaultCenter().removeObserver(this, platform::kKeyboardWillHideNotification);
}

// The result shares ownership with selfPointer() instead of starting a second owner. The dynamic
// cast gives null if the object does not implement the protocol.
std::shared_ptr<QGlobalFormTextFieldProtocol> QBaseSignInViewController::fieldDelegate() {
  return std::dynamic_pointer_cast<QGlobalFormTextFieldProtocol>(selfPointer());
}

// Runs `block` on the main queue only if the screen still exists by then; otherwise the block is
// dropped silently. It never runs inside the call itself, even with 0 seconds. Work that must
// happen after the screen is let go needs a strong capture instead, as in the two password set-up
// methods.
void QBaseSignInViewController::later(double seconds, std::function<void(QBaseSignInViewController&)> block) {
  std::weak_ptr<QBaseSignInViewController> weak = std::static_pointer_cast<QBaseSignInViewController>(selfPointer());
  auto run = [weak, block = std::move(block)] {
    // The locked pointer keeps the screen alive until the block returns, so a block may do
    // something that releases the last other reference.
    if (auto self = weak.lock()) block(*self);
  };
  if (seconds > 0) {
    platform::DispatchQueue::main().after(seconds, std::move(run));
  } else {
    platform::DispatchQueue::main().async(std::move(run));
  }
}

// ---------------------------------------------------------------- life cycle

void QBaseSignInViewController::bindLayout(platform::LayoutBinder& b) {
  QViewController::bindLayout(b);
  // The strings are the names used by the layout and are independent of the member names, so a
  // rename on one side has to be matched on the other. Methods below test outlets for null before
  // using them, which lets a layout do without some of these views.
  b.outlet("usernameField", usernameField_);
  b.outlet("passwordField", passwordField_);
  b.outlet("storageSwitch", storageSwitch_);
  b.outlet("signInButtonForNewUser", signInButtonForNewUser_);
  b.outlet("signinForgotPasswordButton", signinForgotPasswordButton_);
  b.outlet("signinRememberUserNameLabel", signinRememberUserNameLabel_);
  b.outlet("returningSigninHeader", returningSigninHeader_);
  b.outlet("returningSigninErrorView", returningSigninErrorView_);
  b.outlet("returningSigninErrorLabel", returningSigninErrorLabel_);
  b.outlet("userPresentErrorView", userPresentErrorView_);
  b.outlet("subtitleLabel", subtitleLabel_);
  b.outlet("signUpContainerView", signUpContainerView_);
  b.outlet("signUpSwitchDescriptionLabel", signUpSwitchDescriptionLabel_);
  b.outlet("signUpLabel", signUpLabel_);
  b.outlet("rememberMeContainerView", rememberMeContainerView_);
  b.outlet("formContentView", formContentView_);
  b.outlet("rememberMeContainerViewHeightConstraint", rememberMeContainerViewHeightConstraint_);
  b.outlet("returningSignInErrorViewHeight", returningSignInErrorViewHeight_);
  b.outlet("footerSignUpSwitchTextControlSpacingConstraint", footerSignUpSwitchTextControlSpacingConstraint_);
  b.outlet("enrollmentContainerHeightConstraint", enrollmentContainerHeightConstraint_);
  b.outlet("signUpDescriptionHeightConstraint", signUpDescriptionHeightConstraint_);
  b.outlet("signUpContinueButtonHeightConstraint", signUpContinueButtonHeightConstraint_);
  b.outlet("signUpDescriptionContinueVerticalSpacingConstraint", signUpDescriptionContinueVerticalSpacingConstraint_);
  b.outlet("userNameFieldAboveDistance", userNameFieldAboveDistance_);
  b.outlet("subtitleViewHeightConstraint", subtitleViewHeightConstraint_);
  b.outlet("spacingBeforeFooter", spacingBeforeFooter_);
  b.outlet("signInButtonForNewUserTopConstraint", signInButtonForNewUserTopConstraint_);
  b.outlet("returningSignInHeaderLabelHeightConstraint", returningSignInHeaderLabelHeightConstraint_);
  b.action("signIn", [this] { signIn(); });
  b.action("forgotPassword", [this] { forgotPassword(); });
  b.action("userTappedSwitch", [this] { userTappedSwitch(); });
  b.action("cancel", [this] { cancel(); });
  b.action("dismissKeyboard", [this] { dismissKeyboard(); });
}

void QBaseSignInViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  if (usernameField_) usernameField_->textField()->setAutocorrectionType(platform::AutocorrectionType::No);
  // Has to be set before setUpAuthenticationMethod() at the end of this method, which uses the
  // pointer without a check. Code that can run earlier, such as accessibilityScreenName(), allows
  // for it being null.
  signInManager_ = QSignInManager::sharedInstance();
  for (const auto& field : {usernameField_, passwordField_}) {
    if (field) field->setDelegate(fieldDelegate());
  }

  if (signinRememberUserNameLabel_) {
    signinRememberUserNameLabel_->setFont(QFontManager::SDKFont(11));
    signinRememberUserNameLabel_->setText(localized("Remember me on this device"));
    signinRememberUserNameLabel_->setDelegate(
        std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
  }
  setExistingAccountNotice();
  if (returningSigninErrorLabel_) {
    returningSigninErrorLabel_->setDelegate(
        std::dynamic_pointer_cast<platform::AttributedLabelDelegate>(selfPointer()));
  }

  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::kKeyboardDidShowNotification,
                     [this](const platform::Notification& n) { keyboardWasShown(n); });
  center.addObserver(this, platform::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardWillBeHidden(n); });
  if (rememberMeContainerView_) rememberMeContainerView_->setBackgroundColor(platform::Color::rgb255(238, 238, 238));
  if (signInButtonForNewUser_) {
    // The form starts empty or not yet filled, so the button starts disabled. From then on
    // enableSignInButtonIfApplicable() decides its state after each handled text change.
    signInButtonForNewUser_->setEnabled(false);
    // The finger on the button, before it lifts: the grant's connection is refreshed if it may
    // have idled out meanwhile.
    signInButtonForNewUser_->addTarget(
        this, [](platform::Control&) { QARMSessionManager::sharedInstance()->keepConnectionToBackendWarm(); },
        platform::kControlEventTouchDown);
  }

  customizeView();
  if (auto footer = footerView()) footer->setDelegate(selfPointer());
  setLastViewAboveFooter(signUpContainerView_);
  if (signUpContainerView_) {
    // The screen holds this container, the container holds the recogniser and the recogniser holds
    // the block. A strong pointer in the block would close that ring and the screen would never be
    // freed.
    auto weak =
        std::weak_ptr<QBaseSignInViewController>(std::static_pointer_cast<QBaseSignInViewController>(selfPointer()));
    signUpContainerView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>(this, [weak](platform::GestureRecognizer& recognizer) {
          if (auto self = weak.lock()) self->switchToSignUp(recognizer);
        }));
  }
  // Both calls only queue their work: the focus change waits for kFocusDelay and the footer
  // spacing for a later turn of the main queue. Nothing after them may assume that either has
  // happened.
  setUpAuthenticationMethod();
  setupFooterPosition();
}

void QBaseSignInViewController::setExistingAccountNotice() {
  if (!returningSigninErrorLabel_) return;
  const std::string notice = localized(
      "There is already a username associated with this email address. If you've forgotten your password, please "
      "use forgot password to reset it or add your password to continue.");
  returningSigninErrorLabel_->setFont(QFontManager::SDKFont(11));
  returningSigninErrorLabel_->setText(notice);
  // The link covers just the words "forgot password". The earlier "forgotten your password" in the
  // notice does not match them. A translation whose notice lacks the translated phrase gives a
  // range of length 0 and stays plain text. The link has no URL because
  // attributedLabelDidSelectLinkWithURL() recognises it by its label.
  const auto range = platform::rangeOf(notice, localized("forgot password"));
  if (range.length > 0) returningSigninErrorLabel_->addLinkToURL(std::nullopt, range);
}

void QBaseSignInViewController::customizeView() {
  // The form fills the window below the status and navigation bars.
  auto window = platform::Application::sharedApplication().keyWindow();
  // Without a key window the view's own height is the starting point, and the two bars are still
  // subtracted from it below.
  const double windowHeight = window ? window->frame().height() : view()->frame().height();
  const platform::Rect frame = view()->frame();
  // For example, a window 568 high with a navigation bar of 44 leaves 568 - 20 - 44 = 504 for the
  // form. Position and width stay as they were.
  const platform::Rect formFrame{frame.x(), frame.y(), frame.width(),
                                 windowHeight - 20 - QSessionController::sharedInstance()->sdkNavBarHeight()};
  view()->setFrame(formFrame);
  // The scroll view fills the view (its own coordinates), so every part of it takes touches.
  if (auto scroll = scrollView()) scroll->setFrame({0, 0, formFrame.width(), formFrame.height()});

  if (usernameField_) {
    usernameField_->textField()->setKeyboardType(platform::KeyboardType::EmailAddress);
    // The return keys announce what globalTextFieldShouldReturn() does: Next moves from the name
    // to the password, and Go on the password field submits the form. Change the two together.
    usernameField_->textField()->setReturnKeyType(platform::ReturnKeyType::Next);
  }
  if (passwordField_) {
    passwordField_->textField()->setReturnKeyType(platform::ReturnKeyType::Go);
    passwordField_->setSecretField(true);
    passwordField_->setIsLastFormField(true);
    passwordField_->showHideFooterBorder(1);
  }
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
}

void QBaseSignInViewController::viewWillAppear(bool animated) {
  QViewController::viewWillAppear(animated);
  // What the platform does as the screen joins its container: the left button cancels here.
  platform::Accessibility::postAnnouncement(localized("Sign In"));
  setShowLeftNavBarButton(true);
  setEnableLeftNavBarButton(true);
  setLeftNavButtonTitle(localized("Cancel"));
  setLeftNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  updateNavBar();

  // The form is shown from its top on each appearance. The offset is written only when it differs
  // from the origin, which avoids a needless scroll update.
  if (auto scroll = scrollView(); scroll && (scroll->contentOffset().x != 0 || scroll->contentOffset().y != 0)) {
    scroll->setContentOffset({0, 0}, false);
  }
  // Brings each field's look in line with its text. An empty field goes back to its resting state,
  // and a filled one is treated as if editing had just ended. After a visit to another screen the
  // password takes the first path, because viewDidDisappear() emptied it, while a typed name takes
  // the second.
  for (const auto& field : {passwordField_, usernameField_}) {
    if (!field) continue;
    if (field->textField()->storedText().empty()) {
      field->resetToEmpty();
    } else {
      field->textFieldDidEndEditing(*field->textField());
    }
  }
}

void QBaseSignInViewController::viewDidDisappear(bool animated) {
  QViewController::viewDidDisappear(animated);
  // The password never outlives the screen's visit, neither shown nor stored.
  clearPasswordField();
}

void QBaseSignInViewController::viewDidLayoutSubviews() {
  QViewController::viewDidLayoutSubviews();
  // Repeated after each layout pass, because the areas' frames are set by hand from their
  // constraints and a new pass may have changed them.
  stackFormViews();
}

void QBaseSignInViewController::stackFormViews() {
  // Areas whose height constraint is 0 clip to nothing; the UI layer has no clipping, so they hide.
  auto follow = [](const std::shared_ptr<platform::View>& area,
                   const std::shared_ptr<platform::LayoutConstraint>& height) {
    // Copies the constraint's height into the frame and leaves position and width alone. It can
    // hide an area but never shows one again, so a caller that restores a height must also see to
    // the visibility.
    if (!area || !height) return;
    platform::Rect f = area->frame();
    area->setFrame({f.x(), f.y(), f.width(), height->constant()});
    if (height->constant() <= 0) area->setHidden(true);
  };
  follow(rememberMeContainerView_, rememberMeContainerViewHeightConstraint_);
  follow(signUpContainerView_, enrollmentContainerHeightConstraint_);
  // Only the remember-me area is brought back, since enableDefaultRememberMeIfNeccessary() can
  // raise its height from 0 again. The sign-up area has no such step: once setupFooterPosition()
  // has collapsed it, it stays hidden.
  if (rememberMeContainerView_ && rememberMeContainerViewHeightConstraint_ &&
      rememberMeContainerViewHeightConstraint_->constant() > 0) {
    rememberMeContainerView_->setHidden(false);
  }
}

// ---------------------------------------------------------------- texts and accessibility

void QBaseSignInViewController::setupLocalizationOnView() {
  QViewController::setupLocalizationOnView();
  setLeftNavButtonTitle(localized("Cancel"));
  if (returningSigninHeader_) {
    std::string heading = "Sign In to Quor Riduvori";
    // The existing-account case comes first, so a customer sent here with a known email address
    // keeps the standard heading together with the notice, even if a name is remembered. "Welcome
    // Back!" needs a remembered address and no such notice. The manager is tested because it is
    // null until viewDidLoad() has set it.
    if (isExistingAccount_) {
      setExistingAccountNotice();
    } else if (signInManager_ && signInManager_->hasUserRememberedEmailAddress()) {
      heading = "Welcome Back!";
    }
    returningSigninHeader_->setText(localized(heading));
  }
  if (usernameField_) {
    usernameField_->setTextFieldPlaceholder(
        localized(countryTakesMobileNumbers() ? "Email or Mobile number" : "Email address"));
  }
  if (passwordField_) passwordField_->setTextFieldPlaceholder(localized("Password"));
  if (signInButtonForNewUser_) signInButtonForNewUser_->setTitle(localized("Sign In"));
  if (signinForgotPasswordButton_) signinForgotPasswordButton_->setTitle(localized("Forgot Password?"));
  if (signUpSwitchDescriptionLabel_) {
    signUpSwitchDescriptionLabel_->setFont(QFontManager::SDKFont(12));
    signUpSwitchDescriptionLabel_->setTextColor(platform::Color::rgb255(51, 51, 51));
    signUpSwitchDescriptionLabel_->setText(localized("Don't have a Quor Riduvori account?"));
  }
  if (signUpLabel_) {
    platform::TextAttributes style;
    style.font = QFontManager::SDKFont(14);
    style.foregroundColor = platform::Color::rgb255(119, 119, 119);
    signUpLabel_->setAttributedText(platform::AttributedString(" " + localized("Continue") + " ", style));
    signUpLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  if (signinRememberUserNameLabel_) {
    const std::string text = localized("Remember me on this device");
    signinRememberUserNameLabel_->setText(text);
    // Only the words "on this device" become a link, which opens the explanation panel. The range
    // is measured in the very string given to the label, so both must come from the same
    // translation; if the phrase is not found, the label has no link.
    const auto range = platform::rangeOf(text, localized("on this device"));
    if (range.length > 0) signinRememberUserNameLabel_->addLinkToURL(std::nullopt, range);
  }
  // Each localisation pass sets the tick box again from the stored choice. A tick that was not
  // stored would be lost here, which is why userTappedSwitch() saves it at once.
  enableDefaultRememberMeIfNeccessary();
}

void QBaseSignInViewController::setupAccessibilityOnView() {
  setLeftNavButtonAccessibilityHint(localized("Double tap to cancel checkout."));
  if (usernameField_) {
    usernameField_->textField()->setAccessibilityLabel(localized("Username"));
    usernameField_->textField()->setAccessibilityHint(localized("Username"));
  }
  if (passwordField_) {
    passwordField_->textField()->setAccessibilityLabel(localized("Password"));
    passwordField_->textField()->setAccessibilityHint(localized("Password"));
  }
  if (storageSwitch_) {
    const bool on = storageSwitch_->isOn();
    storageSwitch_->setAccessibilityLabel(localized("Remember Username"));
    storageSwitch_->setAccessibilityHint(switchHint(on));
    storageSwitch_->setAccessibilityValue(
        localized(on ? "User is remembered for future logins." : "User is not remembered for future logins."));
  }
  if (signinForgotPasswordButton_) {
    signinForgotPasswordButton_->setAccessibilityHint(localized("Double tap if you forgot your password."));
  }
  if (signinRememberUserNameLabel_) {
    // The hint is built from the panel's own texts, so VoiceOver users hear the same explanation
    // that others read after tapping the link, and a change to the panel's wording reaches both.
    signinRememberUserNameLabel_->setAccessibilityHint(QRememberUserNameAndPreferenceView::titleText() +
                                                       QRememberUserNameAndPreferenceView::firstParagraphText() +
                                                       QRememberUserNameAndPreferenceView::secondParagraphText());
  }
  if (signUpContainerView_) {
    // Makes the whole container one element with a link trait. VoiceOver then offers a single
    // target that matches the tap recogniser on the container, not separate labels that look
    // inactive.
    signUpContainerView_->setIsAccessibilityElement(true);
    signUpContainerView_->setAccessibilityLabel(localized("Don't have a Quor Riduvori account?"));
    signUpContainerView_->setAccessibilityHint(localized("Double tap to Create Account / enroll."));
    signUpContainerView_->setAccessibilityTraits(platform::kAccessibilityTraitLink);
  }
}

std::optional<std::string> QBaseSignInViewController::accessibilityScreenName() {
  // May be asked for before viewDidLoad() has stored the manager, hence the fallback to the shared
  // one. With a remembered name the result is "Sign in with", a comma and the name; without one it
  // is just "Sign In".
  auto manager = signInManager_ ? signInManager_ : QSignInManager::sharedInstance();
  if (auto name = manager->showEmailAddressForReturnedUser()) return localized("Sign in with") + ", " + *name;
  return localized("Sign In");
}

// ---------------------------------------------------------------- bar and field order

void QBaseSignInViewController::leftBarButtonAction() {
  // As the first screen on the stack there is nothing to go back to, so the left button acts like
  // the right one. With two or more screens it pops this one. cancel() goes through here as well
  // and therefore follows the same rule.
  if (stackCount() < 2) {
    rightBarButtonAction();
    return;
  }
  navigationController()->popViewControllerAnimated(true);
}

std::shared_ptr<platform::View> QBaseSignInViewController::getNextTextField(
    const std::shared_ptr<platform::View>& active) {
  // The active view is the inner text field and not the form field around it, so the comparison
  // has to use textField(). The order does not wrap round: the password has no next field and the
  // name no previous one, and both cases return null.
  if (usernameField_ && passwordField_ && active == usernameField_->textField()) return passwordField_->textField();
  return nullptr;
}

std::shared_ptr<platform::View> QBaseSignInViewController::getPreviousTextField(
    const std::shared_ptr<platform::View>& active) {
  if (usernameField_ && passwordField_ && active == passwordField_->textField()) return usernameField_->textField();
  return nullptr;
}

// ---------------------------------------------------------------- authentication set-up

void QBaseSignInViewController::setUpAuthenticationMethod() {
  // The same question is asked again in clearTextFields(), so whether a name is remembered is read
  // from the manager each time and not kept as a flag on the screen.
  if (signInManager_->hasUserRememberedEmailAddress()) {
    setUpPasswordBasedAuthenticationForRememberedUser();
  } else {
    setUpPasswordBasedAuthenticationForNewUser();
  }
}

void QBaseSignInViewController::setUpPasswordBasedAuthenticationForRememberedUser() {
  // Held strongly: the data load runs even if the screen was let go meanwhile.
  auto self = std::static_pointer_cast<QBaseSignInViewController>(selfPointer());
  platform::DispatchQueue::main().after(kFocusDelay, [self] {
    // Loading comes first because loadDataIntoView() puts the focus on the name field. The
    // password then takes it over, which leaves the cursor where a remembered customer has to
    // type.
    self->loadDataIntoView();
    if (self->passwordField_) self->passwordField_->textField()->becomeFirstResponder();
  });
}

void QBaseSignInViewController::setUpPasswordBasedAuthenticationForNewUser() {
  emailString_.reset();
  auto self = std::static_pointer_cast<QBaseSignInViewController>(selfPointer());
  platform::DispatchQueue::main().after(kFocusDelay, [self] {
    // A customer sent here from sign-up already has the password focused; that focus stays.
    if (self->passwordField_ && self->passwordField_->textField()->isFirstResponder()) return;
    // The name field is looked up when the delay has passed, not when the block is queued, and a
    // layout without that field simply gets no focus.
    if (self->usernameField_) self->usernameField_->textField()->becomeFirstResponder();
  });
}

void QBaseSignInViewController::loadDataIntoView() {
  emailString_ = signInManager_->showEmailAddressForReturnedUser();
  if (usernameField_) {
    usernameField_->showClearButton();
    usernameField_->textField()->becomeFirstResponder();
    // A manager that returns no name leaves the field empty. The field is locked right after, and
    // the clear button is what unlocks it, through globalTextFieldShouldClear().
    usernameField_->setTextFieldText(emailString_.value_or(""));
    usernameField_->setEditable(false);
  }
  enableDefaultRememberMeIfNeccessary();
  if (usernameField_) usernameField_->setLabelTitle(localized("Username"));
}

void QBaseSignInViewController::setupFooterPosition() {
  // Deferred so that the content and frame heights are read after the current set-up has finished.
  // The block ends quietly if the layout has no scroll view or no spacing constraint.
  later(0, [](QBaseSignInViewController& self) {
    auto scroll = self.scrollView();
    auto spacing = self.footerSignUpSwitchTextControlSpacingConstraint_;
    if (!scroll || !spacing) return;
    // `d` is how far the content is taller than the visible area. With d = 30 the spacing becomes
    // 48 - 30 = 18, unless this is an existing account, which keeps 20. With d = -60 the content
    // is too short and the spacing grows to 20 + 60 = 80, which pushes the footer down. At exactly
    // 0, or from 48 on, it stays 20.
    const double d = scroll->contentSize().height - scroll->frame().height();
    double constant = 20;
    if (!self.isExistingAccount_ && d > 0 && d < 48) constant = 48 - d;
    if (d < 0) constant += -d;
    if (self.suppressEnrollment_) {
      // The sign-up area's height is added to the spacing so that the footer stays in place when
      // the area collapses: 80 with an area of 100 gives 180. It must be read before the loop
      // below sets that same constraint to 0.
      if (self.enrollmentContainerHeightConstraint_) constant += self.enrollmentContainerHeightConstraint_->constant();
      for (const auto& c :
           {self.enrollmentContainerHeightConstraint_, self.signUpDescriptionHeightConstraint_,
            self.signUpContinueButtonHeightConstraint_, self.signUpDescriptionContinueVerticalSpacingConstraint_}) {
        if (c) c->setConstant(0);
      }
      if (self.signUpContainerView_) self.signUpContainerView_->setHidden(true);
    }
    spacing->setConstant(constant);
    self.stackFormViews();
  });
}

// ---------------------------------------------------------------- fields

void QBaseSignInViewController::clearPasswordField() {
  if (!passwordField_) return;
  // The text is cleared in the form field and in its inner text field. The checks and
  // isFormValid() read the inner field's stored text, so clearing the outer one alone may not be
  // enough to disable the form.
  passwordField_->setTextFieldText("");
  passwordField_->textField()->setText("");
}

void QBaseSignInViewController::clearTextFields() {
  // Editing ends first because globalTextFieldDidEndEditing() turns continuous validation on. The
  // loop at the end then switches it off, so the emptied fields do not greet the customer with
  // errors. In the opposite order that setting would be undone.
  view()->endEditing(true);
  // A remembered customer's name survives and only the password goes. The name field is locked in
  // that case, so an empty one could not be typed into.
  if (!signInManager_->hasUserRememberedEmailAddress()) {
    if (usernameField_) usernameField_->setTextFieldText("");
    emailString_.reset();
  }
  clearPasswordField();
  for (const auto& field : {usernameField_, passwordField_}) {
    if (field) field->setContinuousValidation(false);
  }
}

void QBaseSignInViewController::adjustAppearanceForGlobalTextField(QGlobalFormTextField& field, bool endEditing) {
  // Both borders return to 1 first, so the exception below is the only state that differs: the
  // password's header border is 2 while the name field is being edited and goes back to 1 when
  // that ends.
  if (usernameField_) usernameField_->showHideHeaderBorder(1);
  if (passwordField_) passwordField_->showHideHeaderBorder(1);
  if (!endEditing && &field == usernameField_.get() && passwordField_) passwordField_->showHideHeaderBorder(2);
}

bool QBaseSignInViewController::isAcceptedPhoneNumber(const std::string& text) {
  // One accepting country is enough, and the search stops there. A number that fits the AU rule is
  // therefore accepted in a US checkout, and also in a country where the placeholder mentions only
  // email.
  return std::any_of(std::begin(kPhoneCountries), std::end(kPhoneCountries),
                     [&](const char* country) { return QValidator::isPhoneNumberFieldValid(text, country); });
}

std::optional<std::string> QBaseSignInViewController::checkOnUsernameField() const {
  // Returns the message to show, or nothing when the name is acceptable. A layout without the
  // field is treated like an empty one. Blank input gets the prompt to enter something, and
  // "Invalid username" is kept for text that was really typed.
  const std::string text = usernameField_ ? usernameField_->textField()->storedText() : std::string();
  if (isBlank(text)) {
    return localized(countryTakesMobileNumbers() ? "Enter Email or Mobile number" : "Enter Email address");
  }
  // A number the phone rule accepts is a user name whatever its length, as for the button.
  if (isAcceptedPhoneNumber(text) || QSignInManager::isEmailFormatValid(text)) return std::nullopt;
  return localized("Invalid username");
}

std::optional<std::string> QBaseSignInViewController::checkOnPasswordField() const {
  const std::string text = passwordField_ ? passwordField_->textField()->storedText() : std::string();
  // Only a truly empty password gets the prompt. Spaces are not trimmed, since they may be part of
  // a password, so a value of blanks alone goes on to the format rule.
  if (text.empty()) return localized("Enter password");
  if (!QSignInManager::isPasswordFormatValid(text)) return localized("Invalid password");
  return std::nullopt;
}

bool QBaseSignInViewController::isFormValid() const {
  // A missing field makes the form invalid, so the button cannot become enabled without both
  // inputs. The rules mirror the two check methods above; if one side changes alone, an enabled
  // button could stand beside an error text, or the reverse.
  if (!usernameField_ || !passwordField_) return false;
  const std::string userName = usernameField_->textField()->storedText();
  // The same rule as the field's message: a number the phone rule accepts, whatever its length.
  const bool acceptable = isAcceptedPhoneNumber(userName) || QSignInManager::isEmailFormatValid(userName);
  return acceptable && QSignInManager::isPasswordFormatValid(passwordField_->textField()->storedText());
}

void QBaseSignInViewController::enableSignInButtonIfApplicable() {
  if (!signInButtonForNewUser_) return;
  const bool valid = isFormValid();
  signInButtonForNewUser_->setEnabled(valid);
  // A disabled button loses its hint, so VoiceOver does not invite a tap that would do nothing.
  signInButtonForNewUser_->setAccessibilityHint(valid ? localized("Double tap to sign in.") : std::string());
}

void QBaseSignInViewController::updateViewForChangesInTextField(platform::TextField* textField) {
  // The button is updated even for a null field or one not yet validated. Error texts wait for
  // continuous validation, which the first end of editing turns on, so a customer typing a name
  // for the first time is not told it is invalid after one letter.
  enableSignInButtonIfApplicable();
  if (!textField) return;
  if (usernameField_ && textField == usernameField_->textField().get() && usernameField_->continuousValidation()) {
    // An accepted value gives an empty text, which removes the error left by an earlier keystroke.
    usernameField_->setErrorText(checkOnUsernameField().value_or(""));
    usernameField_->setTextFieldText(textField->storedText());
  }
  if (passwordField_ && textField == passwordField_->textField().get() && passwordField_->continuousValidation()) {
    passwordField_->setErrorText(checkOnPasswordField().value_or(""));
    passwordField_->setTextFieldText(textField->storedText());
  }
}

bool QBaseSignInViewController::userNameFieldIsUserEmail() const {
  if (!usernameField_) return false;
  const std::string text = usernameField_->textField()->storedText();
  // The rule returns its complaints, so an empty result means the address passed. Empty input is
  // excluded separately and does not depend on how the rule treats it. Phone numbers do not count
  // here, unlike in isFormValid().
  return !text.empty() && QFieldRules::validationUserEmail()(text).empty();
}

// ---------------------------------------------------------------- remember-me tick box

void QBaseSignInViewController::enableDefaultRememberMeIfNeccessary() {
  if (!storageSwitch_) return;
  const bool cookiesRefused = QDataStorageManager::cookiesSuppressed();
  auto height = rememberMeContainerViewHeightConstraint_;
  // With cookies refused the area is collapsed and the box unticked, and the method returns before
  // the stored choice is looked at. That choice is left untouched and applies again once cookies
  // are allowed.
  if (cookiesRefused) {
    if (height && height->constant() != 0) {
      if (rememberMeContainerView_) rememberMeContainerView_->setClipsToBounds(true);
      height->setConstant(0);
      stackFormViews();
    }
    storageSwitch_->setOn(false, true);
    return;
  }
  // Only a height of exactly 0 is replaced, so any other height set by the layout is kept.
  if (height && height->constant() == 0) {
    height->setConstant(kRememberMeAreaHeight);
    stackFormViews();
  }
  const auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKRememberMeInteractionState);
  // The stored value may be a boolean or a number, where 0 means off and anything else, such as 1,
  // means on. No value, or one of another type, falls to the default below: ticked outside the EU,
  // unticked inside it, so that EU customers have to opt in.
  if (stored && (stored->is_boolean() || stored->is_number())) {
    storageSwitch_->setOn(stored->is_boolean() ? stored->get<bool>() : stored->get<double>() != 0, true);
  } else {
    storageSwitch_->setOn(!QLocaleManager::sharedInstance()->isCurrentLocaleInEU(), true);
  }
}

void QBaseSignInViewController::userTappedSwitch() {
  if (!storageSwitch_) return;
  // Stored on each tap and not at sign-in, because enableDefaultRememberMeIfNeccessary() reads
  // this key whenever texts or data are set again.
  QDataStorageManager::storeObject(nlohmann::json(storageSwitch_->isOn()), kQSDKRememberMeInteractionState);
  later(kAccessibilityDelay, [](QBaseSignInViewController& self) {
    // VoiceOver and the box's state are read when the delay has passed, so two quick taps leave
    // the hint matching the final state.
    if (!platform::Accessibility::isVoiceOverRunning() || !self.storageSwitch_) return;
    self.storageSwitch_->setAccessibilityHint(switchHint(self.storageSwitch_->isOn()));
  });
}

// ---------------------------------------------------------------- actions

void QBaseSignInViewController::signIn() {
  // The sign-in itself belongs to a subclass that implements the protocol. Without one the call
  // does nothing and no empty turn is queued.
  if (!dynamic_cast<QSignInViewControllerProtocol*>(this)) return;
  later(0, [](QBaseSignInViewController& self) {
    // The cast is repeated because the deferred block receives the base type. By then the button
    // or keyboard event that led here has finished.
    if (auto* screen = dynamic_cast<QSignInViewControllerProtocol*>(&self)) screen->signInButtonClicked();
  });
}

void QBaseSignInViewController::cancel() { leftBarButtonAction(); }

void QBaseSignInViewController::forgotPassword() {
  // Earlier entered details are dropped before the next screen is made, so it starts from the name
  // passed to it alone.
  QDataModel::sharedInstance()->setEnteredUserInfo(nullptr);
  std::optional<std::string> userName;
  // Only an email address is carried over. A phone number or a half-typed name leaves `userName`
  // absent, and the next screen starts without one.
  if (userNameFieldIsUserEmail()) userName = usernameField_->textField()->storedText();
  auto next = std::make_shared<QOTPEnterEmailViewController>(userName);
  if (auto nav = navigationController()) nav->pushViewController(next, true);
  sendZNTLinkClick(kForgotPasswordStep);
}

void QBaseSignInViewController::switchToSignUp(platform::GestureRecognizer& recognizer) {
  if (recognizer.view() == signUpContainerView_) pushToSignUpPage();
  sendZNTLinkClick(kSignUpStep);
}

void QBaseSignInViewController::pushToSignUpPage() {
  auto nav = navigationController();
  if (!nav) return;
  // Created on first use and then kept, so going back and forth reuses one sign-up screen. It is
  // released when the checkout is cancelled.
  if (!signUpViewController_) signUpViewController_ = std::make_shared<QSignUpViewController>();
  signUpViewController_->setSignInViewController(std::static_pointer_cast<QBaseSignInViewController>(selfPointer()));
  nav->pushViewController(signUpViewController_, false);
  platform::View::transitionWithView(nav->view(), kSignUpFlipDuration,
                                     platform::kAnimationOptionTransitionFlipFromRight, nullptr, nullptr);
  // The push and this replacement are both unanimated, and the flip on the navigation view is the
  // only movement seen. Afterwards the sign-up screen is alone on the stack, so there is no way
  // back here by popping; it has to use the pointer set above.
  nav->setViewControllers({signUpViewController_}, false);
}

void QBaseSignInViewController::alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) {
  // Cancelling the checkout can release the other owners of this screen. This pointer keeps it
  // alive for the lines after cancelCheckout(), which still use its members.
  auto keep = selfPointer();
  if (alertView.tag() == kCancelConfirmationAlertTag && buttonIndex == 1) {
    clearTextFields();
    // Sent before the checkout is cancelled, while the screen and its session are still in place
    // to be reported on.
    sendZNTAbondonment();
    QSessionController::sharedInstance()->cancelCheckout();
    signUpViewController_.reset();
  }
  // Runs for either button, so declining the cancellation also clears the shared alert. Another
  // alert view that reports here is left alone.
  if (&alertView == sharedAlertView().get()) dismissSharedAlertView();
}

// ---------------------------------------------------------------- field delegate

void QBaseSignInViewController::globalTextFieldDidBeginEditing(QGlobalFormTextField& field,
                                                               platform::TextField& textField) {
  setupKeyboard(std::dynamic_pointer_cast<platform::TextField>(textField.shared_from_this()));
  adjustAppearanceForGlobalTextField(field, false);
  // The customer is about to sign in: the grant's connection is kept warm while they type.
  if (&field == passwordField_.get()) QARMSessionManager::sharedInstance()->keepConnectionToBackendWarm();
}

void QBaseSignInViewController::globalTextFieldDidEndEditing(QGlobalFormTextField& field,
                                                             platform::TextField& textField) {
  // A remembered name keeps its clear button, the only way to change it.
  if (&field == usernameField_.get() && !field.editable()) field.showClearButton();
  field.setTextFieldText(textField.storedText());
  // Set before the update below, so leaving the field already shows its error. With the two lines
  // swapped the first error would appear only at the next change.
  field.setContinuousValidation(true);
  updateViewForChangesInTextField(&textField);
  adjustAppearanceForGlobalTextField(field, true);
  QGATracking::sharedInstance();  // the tracker's field hook sends nothing
}

bool QBaseSignInViewController::globalTextFieldWithTextFieldShouldChangeCharactersInRange(
    QGlobalFormTextField& field, platform::TextField& textField, platform::TextRange, const std::string& replacement) {
  // Refuses a space typed on its own. Longer replacements, such as pasted text containing spaces,
  // are let through and meet the name check afterwards.
  if (&field == usernameField_.get() && replacement == " ") return false;
  if (&field == passwordField_.get()) QARMSessionManager::sharedInstance()->keepConnectionToBackendWarm();
  std::weak_ptr<platform::View> weakInput = textField.shared_from_this();
  // The change is applied only after this method returns true, so checking now would judge the old
  // text. The wait lets the field take it first. The weak pointer means that a field gone by then
  // is skipped.
  later(DELAY_TO_VALIDATE_THE_FIELD, [weakInput](QBaseSignInViewController& self) {
    auto input = std::dynamic_pointer_cast<platform::TextField>(weakInput.lock());
    if (input) self.updateViewForChangesInTextField(input.get());
  });
  return true;
}

void QBaseSignInViewController::globalTextFieldShouldClear(QGlobalFormTextField& field,
                                                           platform::TextField& textField) {
  clearTextField(field.shared_from_this());
  if (auto formField = std::dynamic_pointer_cast<QGlobalFormTextField>(field.shared_from_this())) {
    formField->setTextFieldText("");
    formField->textField()->setText("");
  }
  if (&field == usernameField_.get()) {
    // Forgetting the remembered customer: name, biometric choices and refresh token.
    signInManager_->resetKeyChainList();
    signInManager_->resetTouchIDChoicesInKeychain();
    QLocaleManager::sharedInstance()->resetSDKLocale();
    view()->setNeedsLayout();
    auto sdk = QSessionController::sharedInstance();
    // The checkout button may still show the forgotten customer, so its picture is reset as well.
    // Type 1 goes through the shared pictures; other types go through their delegate, which is
    // held weakly and skipped if the merchant's button no longer exists.
    if (sdk->quorButtonType() == 1) {
      QCheckoutButtonPictures::updateExpressCheckoutButton();
    } else if (auto button = sdk->checkoutButtonDelegate().lock()) {
      button->resetCheckoutButtonImage();
    }
    usernameField_->setTextFieldText("");
    emailString_.reset();
    platform::Accessibility::postAnnouncement(localized("Signing in with a different user"));
    // Undoes the lock from loadDataIntoView(), so another name can be typed. This has to happen
    // before the delayed block below puts the cursor in the field.
    usernameField_->setEditable(true);
    auto self = std::static_pointer_cast<QBaseSignInViewController>(selfPointer());
    // Waits for the clear to finish before moving the focus, and asks for it only if the field
    // does not have it already. The password is reset too, as it belonged to the previous name.
    // The strong capture makes this run even if the screen is let go meanwhile.
    platform::DispatchQueue::main().after(kFocusDelay, [self] {
      if (!self->usernameField_->textField()->isFirstResponder()) {
        self->usernameField_->textField()->becomeFirstResponder();
      }
      if (self->passwordField_) self->passwordField_->resetToEmpty();
    });
  }
  std::weak_ptr<platform::View> weakInput = textField.shared_from_this();
  // As after a keystroke, the check comes once the field has settled. An emptied name or password
  // then disables the sign-in button.
  later(DELAY_TO_VALIDATE_THE_FIELD, [weakInput](QBaseSignInViewController& self) {
    auto input = std::dynamic_pointer_cast<platform::TextField>(weakInput.lock());
    if (input) self.updateViewForChangesInTextField(input.get());
  });
}

bool QBaseSignInViewController::globalTextFieldShouldReturn(QGlobalFormTextField& field, platform::TextField&) {
  // Return on the name moves on to the password. Return on the password signs in only while the
  // button is enabled, so the keyboard cannot get round the form checks; otherwise nothing is
  // submitted.
  if (&field == usernameField_.get() && passwordField_) {
    passwordField_->textField()->becomeFirstResponder();
  } else if (&field == passwordField_.get() && signInButtonForNewUser_ && signInButtonForNewUser_->isEnabled()) {
    signIn();
  }
  return true;
}

void QBaseSignInViewController::attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                                                    const std::optional<std::string>& url) {
  if (&label == signinRememberUserNameLabel_.get()) {
    // VoiceOver users hear the same texts as the label's hint instead.
    if (platform::Accessibility::isVoiceOverRunning()) return;
    // An earlier panel is forgotten before the new one is loaded, so a failed load leaves no stale
    // pointer. The panel must be the first top-level view of the layout and of the expected type,
    // or nothing is shown.
    userNameAndPreferenceView_.reset();
    auto loaded = platform::LayoutLoader::loadLayout("QRememberUserNameAndPreferenceView", selfPointer());
    if (!loaded || loaded->topLevelViews.empty()) return;
    auto panel = std::dynamic_pointer_cast<QRememberUserNameAndPreferenceView>(loaded->topLevelViews.front());
    if (!panel) return;
    userNameAndPreferenceView_ = panel;
    view()->addSubview(panel);
    panel->showRememberUserNameAndPreferencesView();
    return;
  }
  // The notice has one link and that link has no URL, so the label alone identifies it. Links in
  // other labels need a URL and open in the web view; without one the tap is ignored.
  if (&label == returningSigninErrorLabel_.get()) {
    forgotPassword();
    return;
  }
  if (url) showWebViewWithURL(*url);
}

bool QBaseSignInViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                    const platform::Touch& touch) {
  // A recogniser never takes a button's tap, nor a tap that focuses a field.
  return !std::dynamic_pointer_cast<platform::Button>(touch.view.lock()) && !touchLandsOnTextInput(touch) &&
         QViewController::gestureRecognizerShouldReceiveTouch(recognizer, touch);
}

// ---------------------------------------------------------------- event log

void QBaseSignInViewController::sendZNTLinkClick(const std::string& step) {
  ZNTLogger::sendZNTInfo({{ZNT_EVENT_KEY, ZNT_EVENT_NAME_LINK_CLICK_VALUE},
                          {ZNT_EVENT_ACTION_KEY, ZNT_ACTION_NAME_CLICK_VALUE},
                          {ZNT_EVENT_STEP_KEY, step},
                          {ZNT_EVENT_TYPE_KEY, ZNT_SCREEN_VALUE}});
}

// ---------------------------------------------------------------- intent after sign-in

void QBaseSignInViewController::createIntentOnSuccessSignIn(IntentCompletion completion, bool withSpinner) {
  // Narrows the error to a yes or no for callers that do not need the reason: true means the
  // intent is set. On failure the second value is false. An empty completion is allowed.
  createIntentOnSuccessSignInReportingError(
      [completion](const std::optional<platform::Error>& error, bool hasCards) {
        if (completion) completion(!error, hasCards);
      },
      withSpinner);
}

void QBaseSignInViewController::createIntentOnSuccessSignInReportingError(IntentErrorCompletion completion,
                                                                          bool withSpinner) {
  // Shown and hidden under the same flag, so the calls stay paired. A caller that already has its
  // own spinner up passes false and keeps control of it.
  if (withSpinner) QLoadingViewController::sharedInstance()->showSpinner();
  auto intents = QIntentManager::sharedInstance();
  intents->setCurrentUserFlow(1);
  // The block holds no reference to the screen, so the result is stored and reported even if the
  // screen has gone by the time the answer arrives.
  intents->setIntentWithCompletion([completion, withSpinner](const auto& intent, const auto& error) {
    if (withSpinner) QLoadingViewController::sharedInstance()->hideSpinner();
    if (error || !intent) {
      auto sdk = QSessionController::sharedInstance();
      // An answer with neither error nor intent is a failure too and gets an unexpected-intent
      // error of its own. The checkout is closed with that one, while handleError() receives the
      // original value, which may be absent.
      const platform::Error failure = error ? *error : platform::Error(kQErrorDomain, kQErrorIntentSetUnexpected);
      sdk->handleError(error);
      sdk->closeSDKWithError(failure);
      // The checkout has already been told to close at this point, so a completion must not try to
      // continue the flow after an error.
      if (completion) completion(failure, false);
      return;
    }
    // The id is stored before the completion runs, so whatever the caller starts next finds the
    // session already tied to this intent.
    QIntentManager::sharedInstance()->setIntentIdForSession(intent->intentId());
    // Read only once the intent has arrived, not when the request began. An empty list is still a
    // success, reported as no error and no cards, and the caller chooses the next screen from
    // that.
    const bool hasCards = !QPaymentInstrumentManager::sharedInstance()->paymentInstruments().empty();
    if (completion) completion(std::nullopt, hasCards);
  });
}

}  // namespace quor
