#pragma once

#include <optional>
#include <string>

#include "flows/verify/QOTPEmailResendViewController.h"
#include "flows/verify/QStepupContinuation.h"

namespace quor {

// The resend tips of the step-up check: the code is asked for again through the step-up code
// request; everything else is the reset screen's.
class QStepupOTPEmailResendViewController : public QOTPEmailResendViewController {
 public:
  using QOTPEmailResendViewController::QOTPEmailResendViewController;
  std::string className() const override { return "QStepupOTPEmailResendViewController"; }
  void resendEmail() override;
};

}  // namespace quor
