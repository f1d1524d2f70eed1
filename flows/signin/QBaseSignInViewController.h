#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"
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

class QGlobalCTAButton;
class QGlobalCTASwitch;
class QRememberUserNameAndPreferenceView;
class QSignInManager;
class QSignUpViewController;

// What a password screen does when its sign-in button is pressed with a valid form.
class QSignInViewControllerProtocol {
 public:
  virtual ~QSignInViewControllerProtocol() = default;
  virtual void signInButtonClicked() = 0;
};

// The form both password screens stand on: user name, password, the remember-me tick box, the
// forgot-password and sign-up ways out, the rules for when the form may be sent, the
// remembered-user display and the cancel question. It never talks to the service; the
// subclass's signInButtonClicked does. Layout "QBaseSignInViewController" (shared by subclasses).
//
// Deferred steps (focus, data load, field re-check, footer placement) run on the main queue at
// the delays the class names; those that hold the screen weakly do nothing once it is gone.
class QBaseSignInViewController : public QViewController,
                                  public QGlobalFormTextFieldProtocol,
                                  public platform::AttributedLabelDelegate {
 public:
  // 0.75 x 0.75 s: the focus after a data load or a clear.
  static constexpr double kFocusDelay = 0.5625;
  static constexpr double kRememberMeAreaHeight = 76;
  static constexpr double kExistingAccountNoticeHeight = 55;
  // Intent creation's completion: (created, has cards).
  using IntentCompletion = std::function<void(bool success, bool hasCards)>;

  explicit QBaseSignInViewController(std::string nibName = "QBaseSignInViewController");
  ~QBaseSignInViewController() override;
  std::string className() const override { return "QBaseSignInViewController"; }

  // Creates the checkout intent after any successful sign-in; a failure is shown, closes the
  // checkout and completes with (false, false).
  static void createIntentOnSuccessSignIn(IntentCompletion completion, bool withSpinner);
  // The same, handing the caller the intent's error (already shown) instead of a flag.
  using IntentErrorCompletion = std::function<void(const std::optional<platform::Error>& error, bool hasCards)>;
  static void createIntentOnSuccessSignInReportingError(IntentErrorCompletion completion, bool withSpinner);

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // --- texts, accessibility, bar
  void setupLocalizationOnView() override;
  void setupAccessibilityOnView() override;
  std::optional<std::string> accessibilityScreenName() override;
  void leftBarButtonAction() override;
  // The arrow shows even at the root of the stack.
  bool showBackImage() const override { return true; }
  std::shared_ptr<platform::View> getNextTextField(const std::shared_ptr<platform::View>& activeTextField) override;
  std::shared_ptr<platform::View> getPreviousTextField(const std::shared_ptr<platform::View>& activeTextField) override;

  // --- the form
  void customizeView();
  virtual void setUpAuthenticationMethod();
  void setUpPasswordBasedAuthenticationForRememberedUser();
  void setUpPasswordBasedAuthenticationForNewUser();
  virtual void loadDataIntoView();
  void setupFooterPosition();
  void clearTextFields();
  // Empties the password: its text field and the field's stored value.
  void clearPasswordField();
  void adjustAppearanceForGlobalTextField(QGlobalFormTextField& field, bool endEditing);
  std::optional<std::string> checkOnUsernameField() const;
  std::optional<std::string> checkOnPasswordField() const;
  void updateViewForChangesInTextField(platform::TextField* textField);
  bool isFormValid() const;
  void enableSignInButtonIfApplicable();
  void enableDefaultRememberMeIfNeccessary();
  bool userNameFieldIsUserEmail() const;
  // Whether the phone rule of any of "AU", "CA", "US" accepts the text.
  static bool isAcceptedPhoneNumber(const std::string& text);

  // --- actions
  void signIn();
  void cancel();
  void userTappedSwitch();
  void forgotPassword();
  void switchToSignUp(platform::GestureRecognizer& recognizer);
  void pushToSignUpPage();
  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long buttonIndex) override;

  // --- delegates of the two fields and the link labels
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
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                           const platform::Touch& touch) override;

  // --- event log
  void sendZNTLinkClick(const std::string& step);

  // --- state
  bool isExistingAccount() const { return isExistingAccount_; }
  void setIsExistingAccount(bool existing) { isExistingAccount_ = existing; }
  bool suppressEnrollment() const { return suppressEnrollment_; }
  void setSuppressEnrollment(bool suppress) { suppressEnrollment_ = suppress; }
  const std::shared_ptr<QSignUpViewController>& signUpViewController() const { return signUpViewController_; }
  void setSignUpViewController(std::shared_ptr<QSignUpViewController> screen) {
    signUpViewController_ = std::move(screen);
  }
  const std::optional<std::string>& emailString() const { return emailString_; }
  std::shared_ptr<QRememberUserNameAndPreferenceView> userNameAndPreferenceView() const {
    return userNameAndPreferenceView_.lock();
  }
  const std::shared_ptr<QSignInManager>& signInManager() const { return signInManager_; }

  // --- outlets
  const std::shared_ptr<QGlobalFormTextField>& usernameField() const { return usernameField_; }
  const std::shared_ptr<QGlobalFormTextField>& passwordField() const { return passwordField_; }
  const std::shared_ptr<QGlobalCTASwitch>& storageSwitch() const { return storageSwitch_; }
  const std::shared_ptr<QGlobalCTAButton>& signInButtonForNewUser() const { return signInButtonForNewUser_; }
  const std::shared_ptr<platform::Button>& signinForgotPasswordButton() const { return signinForgotPasswordButton_; }
  const std::shared_ptr<platform::AttributedLabel>& signinRememberUserNameLabel() const {
    return signinRememberUserNameLabel_;
  }
  const std::shared_ptr<platform::Label>& returningSigninHeader() const { return returningSigninHeader_; }
  const std::shared_ptr<platform::View>& rememberMeContainerView() const { return rememberMeContainerView_; }
  const std::shared_ptr<platform::View>& signUpContainerView() const { return signUpContainerView_; }
  const std::shared_ptr<platform::View>& userPresentErrorView() const { return userPresentErrorView_; }
  const std::shared_ptr<platform::LayoutConstraint>& rememberMeContainerViewHeightConstraint() const {
    return rememberMeContainerViewHeightConstraint_;
  }
  const std::shared_ptr<platform::LayoutConstraint>& footerSignUpSwitchTextControlSpacingConstraint() const {
    return footerSignUpSwitchTextControlSpacingConstraint_;
  }

 protected:
  // The screen as the fields' delegate.
  std::shared_ptr<QGlobalFormTextFieldProtocol> fieldDelegate();
  // Runs `block` with the screen after `seconds` (0: next turn), weakly held.
  void later(double seconds, std::function<void(QBaseSignInViewController&)> block);
  // Frames follow the constraints' constants (the UI layer has no solver).
  void stackFormViews();
  void setExistingAccountNotice();

  std::shared_ptr<QGlobalFormTextField> usernameField_;
  std::shared_ptr<QGlobalFormTextField> passwordField_;
  std::shared_ptr<QGlobalCTASwitch> storageSwitch_;
  std::shared_ptr<QGlobalCTAButton> signInButtonForNewUser_;
  std::shared_ptr<platform::Button> signinForgotPasswordButton_;
  std::shared_ptr<platform::AttributedLabel> signinRememberUserNameLabel_;
  std::shared_ptr<platform::Label> returningSigninHeader_;
  std::shared_ptr<platform::View> returningSigninErrorView_;
  std::shared_ptr<platform::AttributedLabel> returningSigninErrorLabel_;
  std::shared_ptr<platform::View> userPresentErrorView_;
  std::shared_ptr<platform::Label> subtitleLabel_;
  std::shared_ptr<platform::View> signUpContainerView_;
  std::shared_ptr<platform::Label> signUpSwitchDescriptionLabel_;
  std::shared_ptr<platform::Label> signUpLabel_;
  std::shared_ptr<platform::View> rememberMeContainerView_;
  std::shared_ptr<platform::View> formContentView_;
  std::shared_ptr<platform::LayoutConstraint> rememberMeContainerViewHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> returningSignInErrorViewHeight_;
  std::shared_ptr<platform::LayoutConstraint> footerSignUpSwitchTextControlSpacingConstraint_;
  std::shared_ptr<platform::LayoutConstraint> enrollmentContainerHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> signUpDescriptionHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> signUpContinueButtonHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> signUpDescriptionContinueVerticalSpacingConstraint_;
  std::shared_ptr<platform::LayoutConstraint> userNameFieldAboveDistance_;
  std::shared_ptr<platform::LayoutConstraint> subtitleViewHeightConstraint_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
  std::shared_ptr<platform::LayoutConstraint> signInButtonForNewUserTopConstraint_;
  std::shared_ptr<platform::LayoutConstraint> returningSignInHeaderLabelHeightConstraint_;

  std::shared_ptr<QSignInManager> signInManager_;
  std::optional<std::string> emailString_;
  std::shared_ptr<QSignUpViewController> signUpViewController_;
  std::weak_ptr<QRememberUserNameAndPreferenceView> userNameAndPreferenceView_;
  bool isExistingAccount_ = false;
  bool suppressEnrollment_ = false;
};

}  // namespace quor
