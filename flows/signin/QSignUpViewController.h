#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedLabel.h"
#include "ui/QSATextField.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class Control;
class ImageView;
class Label;
class LayoutConstraint;
class TapGestureRecognizer;
class View;
}  // namespace quor::platform

namespace quor {

class QBaseSignInViewController;
class QCountryPickerView;
class QGlobalCTAButton;
class QGlobalFormTextField2;
class QLabel;
class QLocale;

// The new customer's first screen: e-mail, first and last name and country (with language), the
// European cookie banner, and "Continue as New Customer", which asks the service whether the
// e-mail already has an account. A known customer is switched to sign-in with its notice; a new
// one gets a checkout intent and goes on to the shipping-address form (when the merchant needs
// one) and the card screen. Layout "QSignUpViewController3".
//
// Continue is enabled only while both names are valid and the e-mail is a valid address: an
// empty or malformed e-mail never starts the identity lookup.
class QSignUpViewController : public QViewController,
                              public QSATextFieldDelegate,
                              public platform::AttributedLabelDelegate {
 public:
  static constexpr double kCookieBannerHeight = 77;
  static constexpr double kCookieAnimationDuration = 0.25;
  static constexpr double kGapRuleDelay = 0.1;
  // The keyboard's height when its notification gives none.
  static constexpr double kDefaultKeyboardHeight = 216;
  // The name fields' indent beside the row's middle.
  static constexpr double kNameFieldInset = 15;
  // How long after a tap the VoiceOver hint of the layout's switch follows its new state.
  static constexpr double kAccessibilityDelay = 0.2;
  static constexpr const char* kCookieDateFormat = "dd-MMMM-yyyy";
  // The user flow of the card and address screens for a new customer enrolling.
  static constexpr unsigned long kEnrollingFlow = 0;

  QSignUpViewController();
  ~QSignUpViewController() override;
  std::string className() const override { return "QSignUpViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void registerForKeyboardNotifications();
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // --- texts, accessibility, bar
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  // The layout's switch: while VoiceOver runs, its hint then says what a double tap will do.
  void userTappedSwitch(platform::Control& sender);
  void leftBarButtonAction() override;
  // The arrow shows even at the root of the stack.
  bool showBackImage() const override { return true; }
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;
  void goButtonPressed() override;

  // --- the e-mail field
  void refreshQSATextField();
  // None for a valid address, else the message the field shows.
  static std::optional<std::string> validationRule(const std::string& email);
  bool isEmailValid() const;
  void learnMoreButtonTapped();
  void textFieldDidFinishEditing(QSATextField& field) override;

  // --- continue and where it leads
  void enableDisableRightBarButton();
  void signUp();
  void createIntent();
  void showSignInScreenForExistinUser(bool existing);
  bool areTextFieldsSameAsPrefilledUserInfo() const;
  void saveToUserInfo();
  void importUserInformation();

  // --- country and cookie banner
  void pickerReported(const std::shared_ptr<QLocale>& oldLocale, const std::shared_ptr<QLocale>& newLocale);
  void setupCookieBanner();
  void showCookieBannerIfNeeded(bool animated);
  void acceptCookiePolicy(bool animated);
  std::string setStringTableForLanguage(const std::string& languageCode) const;
  void handleNonRomanLocaleNotification();

  // --- delegates
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                           const platform::Touch& touch) override;

  // --- event log
  void sendZNTLinkClick(const std::string& step);

  // --- state
  std::shared_ptr<QBaseSignInViewController> signInViewController() const { return signInViewController_.lock(); }
  // The sign-in screen that switched here, kept for a switch back (weak: it holds this screen).
  void setSignInViewController(const std::shared_ptr<QBaseSignInViewController>& screen) {
    signInViewController_ = screen;
  }
  const std::string& selectedCountryforUserSignUp() const { return selectedCountryforUserSignUp_; }
  const std::shared_ptr<QLocale>& pageLocale() const { return pageLocale_; }
  bool isUserLookUpRequired() const { return isUserLookUpRequired_; }
  void setIsUserLookUpRequired(bool required) { isUserLookUpRequired_ = required; }
  bool isUserLookupRequiredFromFPScreen() const { return isUserLookupRequiredFromFPScreen_; }
  void setIsUserLookupRequiredFromFPScreen(bool required) { isUserLookupRequiredFromFPScreen_ = required; }
  bool isCountryPickerChanged() const { return isCountryPickerChanged_; }
  bool currentLocaleIsNonRoman() const { return currentLocaleIsNonRoman_; }

  // --- outlets
  const std::shared_ptr<QSATextField>& qsaTextField() const { return qsaTextField_; }
  const std::shared_ptr<QGlobalFormTextField2>& firstNameTextField() const { return firstNameTextField_; }
  const std::shared_ptr<QGlobalFormTextField2>& lastNameTextField() const { return lastNameTextField_; }
  const std::shared_ptr<QCountryPickerView>& countryPickerView() const { return countryPickerView_; }
  const std::shared_ptr<QGlobalCTAButton>& signupButton() const { return signupButton_; }
  const std::shared_ptr<platform::View>& signInContainerView() const { return signInContainerView_; }
  const std::shared_ptr<platform::View>& cookieView() const { return cookieView_; }
  const std::shared_ptr<platform::AttributedLabel>& cookieViewLabel() const { return cookieViewLabel_; }
  const std::shared_ptr<platform::LayoutConstraint>& cookieViewHeight() const { return cookieViewHeight_; }

 private:
  void setupQSATextField();
  void setupNameField(const std::shared_ptr<QGlobalFormTextField2>& field, bool first);
  void setupCountryPickerView();
  void setupLabels();
  void nameVerifiedChanged(const std::shared_ptr<QGlobalFormTextField2>& field, bool verified);
  void pushEnrolmentScreens(bool afterFreshIdentityLookup);
  void applyCookieBannerHeight(double height, bool animated);
  void identityLookupAnswered(const std::optional<platform::Error>& error, bool existing);

  std::shared_ptr<QSATextField> qsaTextField_;
  std::shared_ptr<QGlobalFormTextField2> firstNameTextField_;
  std::shared_ptr<QGlobalFormTextField2> lastNameTextField_;
  std::shared_ptr<QCountryPickerView> countryPickerView_;
  std::shared_ptr<QLabel> signupHeaderLabel_;
  std::shared_ptr<QLabel> signUpDescriptionLabel_;
  std::shared_ptr<QLabel> signInSwitchDescriptionLabel_;
  std::shared_ptr<QLabel> signInLabel_;
  std::shared_ptr<QGlobalCTAButton> signupButton_;
  std::shared_ptr<platform::View> signInContainerView_;
  std::shared_ptr<platform::View> cookieView_;
  std::shared_ptr<platform::AttributedLabel> cookieViewLabel_;
  std::shared_ptr<platform::LayoutConstraint> cookieViewHeight_;
  std::shared_ptr<platform::TapGestureRecognizer> cookieTapGesture_;
  std::shared_ptr<platform::Button> learnMoreButton_;
  std::shared_ptr<platform::View> mainContentView_;
  std::shared_ptr<platform::ImageView> separatorView_;
  std::shared_ptr<platform::Label> localeSelectorBorderline_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
  std::shared_ptr<platform::LayoutConstraint> signInContainerViewFooterViewVerticalSpacingConstraint_;
  std::shared_ptr<platform::TapGestureRecognizer> signInTapGesture_;

  std::weak_ptr<QBaseSignInViewController> signInViewController_;
  std::string selectedCountryforUserSignUp_;
  std::shared_ptr<QLocale> pageLocale_;
  bool isUserLookUpRequired_ = false;
  bool isUserLookupRequiredFromFPScreen_ = false;
  bool isCountryPickerChanged_ = false;
  bool showCookieBanner_ = true;
  bool currentLocaleIsNonRoman_ = false;
  std::string stringTableNameTemplate_ = "quor.address.";
};

}  // namespace quor
