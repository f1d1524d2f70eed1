#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedLabel.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Label;
class LayoutConstraint;
class View;
}  // namespace quor::platform

namespace quor {

// Tips for a customer who has not received the code, opened by the code screen's "Don’t see the
// email yet?": a "Re-send code" link (the code is sent again and the code screen below shows its
// resent state), and links to continue as a new customer or to sign in again. This class serves the
// password reset; QStepupOTPEmailResendViewController the step-up check.
class QOTPEmailResendViewController : public QViewController, public platform::AttributedLabelDelegate {
 public:
  static constexpr const char* kStep = "otp_password_verification";
  static constexpr const char* kResendEmailURL = "resendEmailURL";
  static constexpr const char* kNewCustomerContinueURL = "newCustomerContinueURL";
  static constexpr const char* kSignInURL = "signInURL";

  QOTPEmailResendViewController(std::optional<std::string> userName, const std::string& flowName);
  ~QOTPEmailResendViewController() override;
  std::string className() const override { return "QOTPEmailResendViewController"; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewSetup();

  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;
  // Sends the code again.
  virtual void resendEmail();
  void goToSignupPage();
  void goToSginInPage();
  void backAction();

  const std::optional<std::string>& userName() const { return userName_; }

 protected:
  // Replaces this screen by `next`.
  void replaceSelfWith(const std::shared_ptr<QViewController>& next, bool animated);
  // Marks the code screen below as resent.
  void markPreviousAsResent();

 private:
  std::optional<std::string> userName_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> youCanLabel_;
  std::shared_ptr<platform::Label> checkSpamFolderLabel_;
  std::shared_ptr<platform::Label> waitForEmailLabel_;
  std::shared_ptr<platform::AttributedLabel> reSendEmailLabel_;
  std::shared_ptr<platform::AttributedLabel> alternativeChoicesLabel_;
  std::shared_ptr<platform::View> viewContainer_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
