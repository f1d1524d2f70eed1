#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ui/QViewController.h"

namespace quor {

// The new-password screen that ends the password reset by code. Minimal for now: the user name it
// is opened with; the screen itself comes with the password recovery.
class QOTPCreatePasswordViewController : public QViewController {
 public:
  explicit QOTPCreatePasswordViewController(std::optional<std::string> userName)
      : QViewController("QOTPCreatePasswordViewController"), userName_(std::move(userName)) {
    setTitle("New Password");
  }
  std::string className() const override { return "QOTPCreatePasswordViewController"; }

  const std::optional<std::string>& userName() const { return userName_; }

 private:
  std::optional<std::string> userName_;
};

}  // namespace quor
