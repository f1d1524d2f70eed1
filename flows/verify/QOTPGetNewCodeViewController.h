#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedLabel.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Label;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;

// Opened in place of the code screen when its code can no longer be used (too many attempts, or
// expired): explains why, sends a new code on request and opens a fresh code screen in its resent
// state; Back and the sign-in link return to the sign-in screen. This class serves the password
// reset; QStepupOTPGetNewCodeViewController the step-up check.
class QOTPGetNewCodeViewController : public QViewController, public platform::AttributedLabelDelegate {
 public:
  static constexpr const char* kStep = "otp_verification";
  static constexpr const char* kSignInURL = "signInURL";

  QOTPGetNewCodeViewController(std::optional<std::string> userName, const std::string& flowName);
  ~QOTPGetNewCodeViewController() override;
  std::string className() const override { return "QOTPGetNewCodeViewController"; }

  virtual void initializeWordings();
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewSetup();

  // Asks for a new code (nothing to check first).
  virtual void sendEmailAction();
  void leftBarButtonAction() override;
  void attributedLabelDidSelectLinkWithURL(platform::AttributedLabel& label,
                                           const std::optional<std::string>& url) override;
  void goToSginInPage();

  const std::optional<std::string>& userName() const { return userName_; }
  const std::string& titleLabelWording() const { return titleLabelWording_; }

 protected:
  void setWordings(std::string title, std::string error, std::string willSend, std::string button);
  // Pushes `next` and leaves the stack.
  void replaceSelfWith(const std::shared_ptr<QViewController>& next, bool animated);

 private:
  std::optional<std::string> userName_;
  std::string titleLabelWording_;
  std::string errorLabelWording_;
  std::string willSendEmailLabelWording_;
  std::string globalButtonWording_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> errorLabel_;
  std::shared_ptr<platform::Label> willSendEmailLabel_;
  std::shared_ptr<QGlobalCTAButton> getNewCodeButton_;
  std::shared_ptr<platform::AttributedLabel> gotoSigninLabel_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
