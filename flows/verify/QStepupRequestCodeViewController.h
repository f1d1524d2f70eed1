#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flows/verify/QStepupContinuation.h"
#include "ui/QViewController.h"

namespace quor::platform {
class Label;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;

// "Receive a Verification Code" of the step-up options: says a code will be e-mailed, shows the
// user name when it is an e-mail address, and on "Continue" asks the service for the step-up code;
// then the step-up code screen (or the lock-out screen) takes its place.
//
// Entry point (also for the password reset and re-authentication flows): set the user name the code
// is for (`setUserEmailName`, never empty: a screen without one sends nothing) and the continuation
// that says where a passed code leads; the code screen receives both.
class QStepupRequestCodeViewController : public QViewController {
 public:
  static constexpr const char* kLoadStep = "StepUp_Request_Code";
  static constexpr const char* kClickStep = "StepUp_Requested_OTP_Code";

  QStepupRequestCodeViewController() : QViewController("QStepupRequestCodeViewController") {}
  std::string className() const override { return "QStepupRequestCodeViewController"; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void didReceiveMemoryWarning();
  void customizeView();
  void setUpHeaderTitleLabel();
  void setupSubTitleLabel();
  void setupEmailLabel();

  void requestValidationCode();

  // Whether the user-name label shows for `name`: not when nothing is left after removing digits,
  // "-", "(" and ")" (a mobile number).
  static bool showsUserName(const std::optional<std::string>& name);

  const std::optional<std::string>& userEmailName() const { return userEmailName_; }
  void setUserEmailName(std::optional<std::string> name) { userEmailName_ = std::move(name); }
  const std::optional<std::string>& userLocaleStr() const { return userLocaleStr_; }
  void setUserLocaleStr(std::optional<std::string> locale) { userLocaleStr_ = std::move(locale); }
  const QStepupContinuation& continuation() const { return continuation_; }
  void setContinuation(QStepupContinuation continuation) { continuation_ = std::move(continuation); }

 private:
  void requestAnswered(const std::optional<platform::Error>& error);

  std::optional<std::string> userEmailName_;
  std::optional<std::string> userLocaleStr_;
  QStepupContinuation continuation_;
  std::shared_ptr<platform::Label> viewHeaderTitleLabel_;
  std::shared_ptr<platform::Label> viewSubtitleLabel_;
  std::shared_ptr<platform::Label> emailDisplayLabel_;
  std::shared_ptr<platform::LayoutConstraint> emailDisplayLableHgtConstraint_;
  std::shared_ptr<platform::LayoutConstraint> emailDisplayLabelTopSpaceConstraint_;
  std::shared_ptr<QGlobalCTAButton> continueBtn_;
};

}  // namespace quor
