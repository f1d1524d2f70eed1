#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "flows/verify/QOTPEnterCodeViewController.h"
#include "flows/verify/QStepupContinuation.h"

namespace quor {

// The code screen of the step-up check (flow Login_Challenge_Flow): its own texts, the step-up code
// check, and its routing: wrong code, the new-code screen (too many attempts or expired), the
// lock-out screen, and on success what the continuation says (a plain sign-in: updated terms or
// the checkout intent and its screens; the password reset: the new-password screen; a
// re-authorisation: its pending action and next screen).
class QStepupVerifyCodeViewController : public QOTPEnterCodeViewController {
 public:
  QStepupVerifyCodeViewController(std::optional<std::string> userName, const std::string& flowName)
      : QOTPEnterCodeViewController(std::move(userName), flowName) {
    initializeWordings();
  }
  std::string className() const override { return "QStepupVerifyCodeViewController"; }

  void initializeWordings() override;
  void viewWillAppear(bool animated) override;
  void verifyOTPCode() override;

  const QStepupContinuation& continuation() const { return continuation_; }
  void setContinuation(QStepupContinuation continuation) { continuation_ = std::move(continuation); }

 private:
  void routeStepUpCheck(const std::optional<platform::Error>& error, bool acceptNewTerms,
                        const std::optional<nlohmann::json>& tncEntryInfo);
  void continueWithTerms(const std::optional<nlohmann::json>& tncEntryInfo);

  QStepupContinuation continuation_;
};

}  // namespace quor
