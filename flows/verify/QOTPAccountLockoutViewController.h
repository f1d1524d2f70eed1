#pragma once

#include <memory>
#include <string>

#include "ui/QViewController.h"

namespace quor::platform {
class Label;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

class QGlobalCTAButton;

// The end of a code flow whose account the service locked (error 100070): the code was not
// confirmed, the account is locked for a while, and "Return to Merchant" cancels the checkout after
// the usual confirmation. No back button; the screen that opened it has left the stack. This class
// serves the password reset by code; QStepupOTPAccountLockoutViewController the step-up check.
class QOTPAccountLockoutViewController : public QViewController {
 public:
  static constexpr const char* kStep = "device_lock";

  explicit QOTPAccountLockoutViewController(const std::string& flowName);
  std::string className() const override { return "QOTPAccountLockoutViewController"; }

  virtual void initiateWordings();
  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewSetup();
  void goToMerchant();

  const std::string& titleLabelWording() const { return titleLabelWording_; }
  void setTitleLabelWording(std::string wording) { titleLabelWording_ = std::move(wording); }

 private:
  std::string titleLabelWording_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> subTitleLabel_;
  std::shared_ptr<QGlobalCTAButton> returnToMerchantButton_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
