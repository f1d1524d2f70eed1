#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/AttributedLabel.h"
#include "ui/QGlobalFormTextField.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

class QChallengeInfo;
class QCustomAlertView;
class QGlobalCTAButton;
class QGlobalCTASwitch;
class QGlobalFormTextField2;
class QLabel;
class QLocale;
class QRememberUserNameAndPreferenceView;

// The last step of a new customer's enrolment: the e-mail that becomes the user name, a password,
// the mobile number as user name instead (United States, Canada, Australia), the Brazilian CPF,
// the remember-me choice and the legal disclaimer. Submission (the consent panels of GB, IE, FR,
// ES and PL, the enrolment, the sign-in with the new credentials and where it leads) lives in
// QCreateAccountViewControllerSubmission.cpp. Layout "QCreateAccountViewController".
//
// Once the account exists, a new tap does not enrol again: it goes on with the sign-in for the
// account just created.
class QCreateAccountViewController : public QViewController,
                                     public QGlobalFormTextFieldProtocol,
                                     public platform::AttributedLabelDelegate {
 public:
  static constexpr double kTextFieldHeight = 67;  // QTextFieldHeightConstant
  static constexpr double kAnimationDelay = 0.3;  // ANIMATION_DELAY
  static constexpr double kUseMobileNumberRowHeight = 17;
  static constexpr double kRememberMeHeight = 82;
  static constexpr std::size_t kMobileNumberMaxLength = 13;
  static constexpr const char* kStep = "new_user_screen";
  static constexpr const char* kAccountCreatedBannerMessage = "Your Quor Riduvori account was created!";
  // The countries whose customers agree to the terms (and, in Poland, the sanctions check) first.
  static bool countryRequiresConsent(const std::string& country);

  QCreateAccountViewController();
  ~QCreateAccountViewController() override;
  std::string className() const override { return "QCreateAccountViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // --- set-up and texts
  void importUserInformation();
  void setUpMobileNumberEnrollmentSupportedCountryList();
  void setUpPasswordField();
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  void localeSelectionHasChanged();
  void setUpTermsPrivacyCommunicationLinks();

  // --- mobile user name and CPF
  void checkIfLocaleisSupportedForMobileNumberEnrollment(const std::shared_ptr<QLocale>& locale);
  void showMobileNumberField();
  void hideMobileNumberField();
  void hideMobileNumberFieldElementsConstraints();
  void resetMobileNumberTextField();
  void switchBackToEmailAsUserName();
  void setFocusonRequiredField();
  void learnMoreButtonTapped();
  void setupCPFForBrazilifRequired();
  void setupCPFForBrazilForLocale(const std::shared_ptr<QLocale>& locale);
  // The CPF field's edit, applied by the screen; false when refused.
  bool applyCPFChange(platform::TextField& textField, platform::TextRange range, const std::string& replacement);

  // --- remember-me
  void enableDefaultRememberMeIfNeccessary();
  bool shoudShowRememberMe() const;
  void showRememberMeContainerView();
  void hideRememberMeContainerView();
  void userTappedRememberMeSwitch();

  // --- validity
  bool isFormValid() const;
  bool isTextFieldValid(const std::shared_ptr<platform::View>& textField) const;
  void validateTextField(const std::shared_ptr<platform::View>& textField);
  void enableDisableRightBarButton();
  void goButtonPressed() override;
  void clearTextFields();

  // --- submission and routing (QCreateAccountViewControllerSubmission.cpp)
  void createAccount();
  void showCustomTermsViewForEuroUnion(bool forPoland);
  void showCustomInternaltionalSanctionViewForPoland();
  void finishSignUp();
  void signInWithNewAccount();
  void loadChallengeVCForObject(const std::shared_ptr<QChallengeInfo>& info);
  void loadUpdatedTCVCForObject(const std::optional<nlohmann::json>& guids);
  void showReviewAfterAccountCreation();

  // --- keyboard, taps and VoiceOver
  void registerForKeyboardNotifications();
  // Taps on the screen end editing, except on a form field (the tap focuses it) and on the
  // use-mobile-number row, whose touch enters mobile mode while VoiceOver runs.
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                           const platform::Touch& touch) override;
  void showMobileNumberFieldForAccessibility();

  // --- back and cancel
  void leftBarButtonAction() override;
  bool showBackImage() const override { return true; }
  void backAction();
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;

  // --- delegates
  void globalTextFieldDidBeginEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  void globalTextFieldDidEndEditing(QGlobalFormTextField& field, platform::TextField& textField) override;
  bool globalTextFieldWithTextFieldShouldChangeCharactersInRange(QGlobalFormTextField& field,
                                                                 platform::TextField& textField,
                                                                 platform::TextRange range,
                                                                 const std::string& replacement) override;
  void globalTextFieldShouldClear(QGlobalFormTextField& field, platform::TextField& textField) override;
  bool globalTextFieldShouldReturn(QGlobalFormTextField& field, platform::TextField& textField) override;
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;

  // --- state
  const std::optional<std::string>& username() const { return username_; }
  const std::optional<std::string>& notificationEmail() const { return notificationEmail_; }
  const std::optional<std::string>& firstName() const { return firstName_; }
  const std::optional<std::string>& lastName() const { return lastName_; }
  bool useMobileNumber() const { return useMobileNumber_; }
  bool isRememberMeVisible() const { return isRememberMeVisible_; }
  bool termsCheckedForEuroUnion() const { return termsCheckedForEuroUnion_; }
  bool internationalSanctionsCheckedForPoland() const { return internationalSanctionsCheckedForPoland_; }
  bool areTermsViewsShowing() const { return areTermsViewsShowing_; }
  bool accountCreated() const { return accountCreated_; }
  std::shared_ptr<QCustomAlertView> consentPanel() const { return consentPanel_.lock(); }

  // --- outlets
  const std::shared_ptr<QGlobalFormTextField>& mobileNumberField() const { return mobileNumberField_; }
  const std::shared_ptr<QGlobalFormTextField2>& passwordField() const { return passwordField_; }
  const std::shared_ptr<QGlobalFormTextField>& cpfField() const { return cpfField_; }
  const std::shared_ptr<QGlobalCTASwitch>& rememberMeSwitch() const { return rememberMeSwitch_; }
  const std::shared_ptr<QGlobalCTAButton>& createAccountButton() const { return createAccountButton_; }
  const std::shared_ptr<platform::View>& rememberMeContainerView() const { return rememberMeContainerView_; }
  const std::shared_ptr<platform::Label>& emailAddress() const { return emailAddress_; }
  const std::shared_ptr<QLabel>& emailAddressLabel() const { return emailAddressLabel_; }
  const std::shared_ptr<platform::AttributedLabel>& useMobileNumberLabel() const { return useMobileNumberLabel_; }
  const std::shared_ptr<platform::Button>& learnMoreButton() const { return learnMoreButton_; }
  const std::shared_ptr<platform::LayoutConstraint>& useMobileNumberHeightConstraint() const {
    return useMobileNumberHeightConstraint_;
  }
  const std::shared_ptr<platform::LayoutConstraint>& cpfheightConstraint() const { return cpfheightConstraint_; }

 private:
  std::weak_ptr<QCreateAccountViewController> weakSelf();
  void setHeight(const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::LayoutConstraint>& c,
                 double height);
  // One consent step: agreeing sets `agreed` and tries the creation again; disagreeing clears
  // every flag in `declined` and takes the panel away.
  using ConsentFlag = bool QCreateAccountViewController::*;
  void showConsentStep(const std::string& title, const std::string& content, bool withLinks, ConsentFlag agreed,
                       std::vector<ConsentFlag> declined);
  void showConsentPanel(const std::string& title, const std::string& content, bool withLinks,
                        std::function<void()> agree, std::function<void()> disagree);
  void removeConsentPanel();
  std::string sdkCountry() const;

  std::shared_ptr<QLabel> headerLabel_;
  std::shared_ptr<QLabel> emailAddressLabel_;
  std::shared_ptr<platform::Label> emailAddress_;
  std::shared_ptr<platform::AttributedLabel> useMobileNumberLabel_;
  std::shared_ptr<platform::View> mobileNumberContainerView_;
  std::shared_ptr<QGlobalFormTextField> mobileNumberField_;
  std::shared_ptr<platform::Button> mobileNumberCancelButton_;
  std::shared_ptr<platform::Button> learnMoreButton_;
  std::shared_ptr<platform::View> mobileNumberLeftSeparatorView_;
  std::shared_ptr<platform::View> mobileNumberTopBorderView_;
  std::shared_ptr<platform::View> mobileNumberBottomBorderView_;
  std::shared_ptr<QGlobalFormTextField2> passwordField_;
  std::shared_ptr<QGlobalFormTextField> cpfField_;
  std::shared_ptr<platform::View> cpfContainerView_;
  std::shared_ptr<platform::View> rememberMeContainerView_;
  std::shared_ptr<QLabel> rememberMeHeaderLabel_;
  std::shared_ptr<QGlobalCTASwitch> rememberMeSwitch_;
  std::shared_ptr<platform::AttributedLabel> rememberMePreferencesLabel_;
  std::shared_ptr<QGlobalCTAButton> createAccountButton_;
  std::shared_ptr<platform::Label> breadcrumbLabel_;
  std::shared_ptr<platform::AttributedLabel> footerDisclaimerLabel_;
  std::shared_ptr<platform::View> createAccountFooterBorderView_;
  std::shared_ptr<platform::LayoutConstraint> cpfheightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> mobileNumberHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> useMobileNumberHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> userMobileNumberFooterConstant_;
  std::shared_ptr<platform::LayoutConstraint> rememberMeContainerHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> rememberMeCreateAccountVerticalSpacingConstraint_;

  std::optional<std::string> username_;
  std::optional<std::string> notificationEmail_;
  std::optional<std::string> firstName_;
  std::optional<std::string> lastName_;
  std::vector<std::shared_ptr<QLocale>> mobileNumberEnrollmentSupportedCountryList_;
  std::weak_ptr<QRememberUserNameAndPreferenceView> userNameAndPreferenceView_;
  std::weak_ptr<QCustomAlertView> consentPanel_;
  bool useMobileNumber_ = true;
  bool isRememberMeVisible_ = false;
  bool termsCheckedForEuroUnion_ = false;
  bool internationalSanctionsCheckedForPoland_ = false;
  bool areTermsViewsShowing_ = false;
  // The enrolment succeeded: a new tap signs in with the same credentials instead of enrolling.
  bool accountCreated_ = false;
};

}  // namespace quor
