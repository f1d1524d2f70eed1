#pragma once

#include <string>

#include "flows/verify/QOTPAccountLockoutViewController.h"

namespace quor {

// The lock-out screen of the step-up check: only its title differs.
class QStepupOTPAccountLockoutViewController : public QOTPAccountLockoutViewController {
 public:
  explicit QStepupOTPAccountLockoutViewController(const std::string& flowName)
      : QOTPAccountLockoutViewController(flowName) {
    initiateWordings();
  }
  std::string className() const override { return "QStepupOTPAccountLockoutViewController"; }
  void initiateWordings() override { setTitleLabelWording("Could Not Confirm Verification Code"); }
};

}  // namespace quor
