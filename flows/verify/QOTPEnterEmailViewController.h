#pragma once

#include <optional>
#include <string>

#include "ui/QViewController.h"

namespace quor {

// The first screen of the password reset by one-time code. Minimal for now: the user name it is
// opened with; the screen itself comes with the password recovery.
class QOTPEnterEmailViewController : public QViewController {
 public:
  explicit QOTPEnterEmailViewController(std::optional<std::string> userName)
      : QViewController("QOTPEnterEmailViewController"), userName_(std::move(userName)) {
    setTitle("Forgot Password");
  }
  std::string className() const override { return "QOTPEnterEmailViewController"; }

  const std::optional<std::string>& userName() const { return userName_; }

 private:
  std::optional<std::string> userName_;
};

}  // namespace quor
