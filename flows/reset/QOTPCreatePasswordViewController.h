#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class Label;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

class QChallengeInfo;
class QGlobalCTAButton;
class QGlobalFormTextField2;
class QIntent;

// The last step of the password reset by code: the customer types a new password; the screen
// sets it, signs in with it and continues the checkout. A challenge on that sign-in leads to the
// step-up options (alone on the stack), new terms to the updated-terms screen, a re-authentication
// under way when the reset began is completed, and otherwise the intent is created and the review
// screen (behind the card and shipping-address screens the wallet lacks) opens with the banner
// "Your password has been successfully reset.". No way back; the screen leaves the stack once it
// has led on.
//
// Once the password is set, a failed sign-in leaves the screen, and "Create Password" then only
// signs in again with the typed password: the reset is never sent twice (the service would refuse
// the same password). Layout "QOTPCreatePasswordViewController". Main thread only.
class QOTPCreatePasswordViewController : public QViewController {
 public:
  static constexpr const char* kStep = "otp_password_verification";
  static constexpr const char* passwordResetBannerMessage = "Your password has been successfully reset.";
  static constexpr std::int64_t kMinimumLength = 6;
  static constexpr std::int64_t kMaximumLength = 32;

  explicit QOTPCreatePasswordViewController(std::optional<std::string> userName);
  ~QOTPCreatePasswordViewController() override;
  std::string className() const override { return "QOTPCreatePasswordViewController"; }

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
  void setupSubtitleLabel();
  void setupShowPasswordLabel();
  void setupGlobalButton();
  void setupEnterPasswordField();

  // --- actions
  void resetPassword();
  void toggleShowPasswordButton();
  void goButtonPressed() override;

  // --- state and outlets
  const std::optional<std::string>& userName() const { return userName_; }
  // Whether the service has taken the new password (the next tap only signs in).
  bool passwordChanged() const { return passwordChanged_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<platform::Label>& showPasswordLabel() const { return showPasswordLabel_; }
  const std::shared_ptr<platform::Button>& showPasswordButton() const { return showPasswordButton_; }
  const std::shared_ptr<QGlobalFormTextField2>& passwordField() const { return passwordField_; }
  const std::shared_ptr<QGlobalCTAButton>& createPasswordButton() const { return createPasswordButton_; }

 private:
  void resetAnswered(const std::optional<platform::Error>& error, const std::string& password);
  void signIn(const std::string& password);
  void signedIn(const std::optional<platform::Error>& error, const std::shared_ptr<QChallengeInfo>& challenge,
                bool acceptNewTerms, const std::optional<nlohmann::json>& tncEntryInfo);
  void intentCreated(const std::shared_ptr<QIntent>& intent, const std::optional<platform::Error>& error);
  // Frames follow the constraints' constants (the UI layer has no solver).
  void stackFormViews();

  std::optional<std::string> userName_;
  bool passwordChanged_ = false;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> subtitleLabel_;
  std::shared_ptr<platform::Label> showPasswordLabel_;
  std::shared_ptr<platform::Button> showPasswordButton_;
  std::shared_ptr<QGlobalFormTextField2> passwordField_;
  std::shared_ptr<QGlobalCTAButton> createPasswordButton_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
