#pragma once

#include <optional>
#include <string>

#include "flows/verify/QOTPGetNewCodeViewController.h"
#include "flows/verify/QStepupContinuation.h"

namespace quor {

// The new-code screen of the step-up check: its own texts, the step-up code request, and a fresh
// step-up code screen that keeps the flow's continuation.
class QStepupOTPGetNewCodeViewController : public QOTPGetNewCodeViewController {
 public:
  QStepupOTPGetNewCodeViewController(std::optional<std::string> userName, const std::string& flowName)
      : QOTPGetNewCodeViewController(std::move(userName), flowName) {
    initializeWordings();
  }
  std::string className() const override { return "QStepupOTPGetNewCodeViewController"; }

  void initializeWordings() override;
  void sendEmailAction() override;

  const QStepupContinuation& continuation() const { return continuation_; }
  void setContinuation(QStepupContinuation continuation) { continuation_ = std::move(continuation); }

 private:
  QStepupContinuation continuation_;
};

}  // namespace quor
