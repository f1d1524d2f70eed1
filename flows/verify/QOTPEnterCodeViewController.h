#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/ui/AttributedString.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

class QChallengeInfo;
class QGlobalCTAButton;
class QGlobalFormTextField2;

// The one-time code typed by the customer. This class is the password reset's code screen (flow
// Forgot_Password_Flow): it has the code checked by the reset-code check and leads to the
// new-password screen, to the step-up when the service asks for one, or to the new-code screen
// after too many attempts. QStepupVerifyCodeViewController is the step-up check's screen.
//
// Entry point for every screen that sent a code: make it with the user name the code went to and
// the flow name, push it, and (after a resend) mark it with setResentEmailFlow(true).
class QOTPEnterCodeViewController : public QViewController {
 public:
  static constexpr const char* kStep = "otp_password_verification";
  // The longest code the field takes.
  static constexpr std::int64_t kCodeMaxLength = 256;

  QOTPEnterCodeViewController(std::optional<std::string> userName, const std::string& flowName);
  ~QOTPEnterCodeViewController() override;
  std::string className() const override { return "QOTPEnterCodeViewController"; }

  // --- set-up
  virtual void initializeWordings();
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewSetup();
  void setupTitleLabel();
  void setupSubTitleLabel();
  void setupSubtitleMessage();
  void setupSubtitleMessageResetEmail();
  void setupGlobalButton();
  void setupEnterCodeField();
  void setupNotReceivingEmailButton();

  // --- actions
  // Submit (and the keyboard's Go key): an empty field sends nothing.
  virtual void verifyOTPCode();
  void goButtonPressed() override { verifyOTPCode(); }
  // The wrong-code state: empty field, red subtitle, error icon.
  void updateError();
  void resendEmailButtonPressed();
  void leftBarButtonAction() override;

  // --- state
  const std::optional<std::string>& userName() const { return userName_; }
  bool resentEmailFlow() const { return resentEmailFlow_; }
  void setResentEmailFlow(bool resent) { resentEmailFlow_ = resent; }
  const std::string& titleWording() const { return titleWording_; }
  const std::string& codeResentWording() const { return codeResentWording_; }
  const std::string& errorMessageWording() const { return errorMessageWording_; }
  const std::shared_ptr<QGlobalFormTextField2>& enterCodeField() const { return enterCodeField_; }
  const std::shared_ptr<QGlobalCTAButton>& sendCodeButton() const { return sendCodeButton_; }
  const std::shared_ptr<platform::ImageView>& errorStateIcon() const { return errorStateIcon_; }

 protected:
  void setWordings(std::string title, std::string resent, std::string error);
  // After every answer: the overlay is lowered and the field emptied (a passed code too).
  void afterCheck(const std::optional<platform::Error>& error);
  // Replaces this screen by `next` (pushed with or without animation, then this screen leaves).
  void replaceSelfWith(const std::shared_ptr<QViewController>& next, bool animated);
  void showWrongCode();
  std::string fieldAnswer() const;

 private:
  void routeResetCheck(const std::optional<platform::Error>& error, const std::shared_ptr<QChallengeInfo>& challenge);
  void showSubtitle(const platform::AttributedString& text);

  std::optional<std::string> userName_;
  bool resentEmailFlow_ = false;
  std::string titleWording_;
  std::string codeResentWording_;
  std::string errorMessageWording_;
  platform::AttributedString subtitleMessage_;
  platform::AttributedString subtitleMessageResentEmail_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> subTitleLabel_;
  std::shared_ptr<platform::ImageView> errorStateIcon_;
  std::shared_ptr<QGlobalFormTextField2> enterCodeField_;
  std::shared_ptr<QGlobalCTAButton> sendCodeButton_;
  std::shared_ptr<platform::Button> notReceivingEmailButton_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
