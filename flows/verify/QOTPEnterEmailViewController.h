#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "ui/QViewController.h"

namespace quor::platform {
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;
class QGlobalFormTextField2;

// The first screen of the password reset by code: the customer confirms or types the wallet
// account's e-mail address and asks for a reset code. A sent code hands over to the code-entry
// screen of the reset flow and leaves the stack; a locked account leads to the lock-out screen.
//
// An address that is not on record is answered exactly as one that is (the code-entry screen, with
// the same notice that a code went out if an account exists), so the screen never tells whether an
// address has an account. A sent code puts the session in the "reset in progress" state, never
// the signed-in one. Layout "QOTPEnterEmailViewController". Main thread only.
class QOTPEnterEmailViewController : public QViewController {
 public:
  static constexpr const char* kStep = "forgot_password";
  static constexpr double kErrorViewHeight = 40;
  static constexpr std::int64_t kMaximumLength = 256;
  // Shown over the next screen whatever the service said of the address.
  static constexpr const char* kNeutralNotice =
      "If a Quor Riduvori account uses this email address, we've sent it a code to reset your password.";

  // `userName`: the address to offer (none shows the placeholder).
  explicit QOTPEnterEmailViewController(std::optional<std::string> userName);
  ~QOTPEnterEmailViewController() override;
  std::string className() const override { return "QOTPEnterEmailViewController"; }

  // --- life cycle
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<std::string> accessibilityScreenName() override;

  // --- set-up
  void viewSetup();
  void setupTitleLabel();
  void setupSubTitleLabel();
  void setupErrorLabel();
  void setupGlobalButton();
  void setupEnterEmailField();

  // --- actions
  void hideErrorView();
  void showErrorView();
  void sendEmailAction();
  void goButtonPressed() override;
  void activateSDKAndInitiateSession();
  void leftBarButtonAction() override;

  // --- state and outlets
  const std::optional<std::string>& userName() const { return userName_; }
  void setUserName(std::optional<std::string> userName) { userName_ = std::move(userName); }
  const std::shared_ptr<QGlobalFormTextField2>& enterEmailField() const { return enterEmailField_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<QGlobalCTAButton>& sendCodeButton() const { return sendCodeButton_; }
  const std::shared_ptr<platform::View>& errorView() const { return errorView_; }
  const std::shared_ptr<platform::Label>& errorLabel() const { return errorLabel_; }
  const std::shared_ptr<platform::LayoutConstraint>& errorViewHeight() const { return errorViewHeight_; }
  const std::shared_ptr<platform::ImageView>& errorIcon() const { return errorIcon_; }

 private:
  void codeRequestAnswered(const std::optional<platform::Error>& error, const std::string& sentTo);
  void handOverToCodeEntry(const std::string& sentTo);
  // Frames follow the constraints' constants (the UI layer has no solver).
  void stackFormViews();

  std::optional<std::string> userName_;
  std::shared_ptr<QGlobalFormTextField2> enterEmailField_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> subtitleLabel_;
  std::shared_ptr<QGlobalCTAButton> sendCodeButton_;
  std::shared_ptr<platform::View> errorView_;
  std::shared_ptr<platform::Label> errorLabel_;
  std::shared_ptr<platform::LayoutConstraint> errorViewHeight_;
  std::shared_ptr<platform::ImageView> errorIcon_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
  std::shared_ptr<platform::LayoutConstraint> subtitleHeight_;
};

}  // namespace quor
