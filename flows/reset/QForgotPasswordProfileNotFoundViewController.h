#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class Label;
class LayoutConstraint;
}  // namespace quor::platform

namespace quor {

// The older reset's profile-not-found screen: nothing opens it (the e-mail screen never says an
// address is unknown); it works when shown. "Create a New Account" opens the sign-up screen.
// Layout "QForgotPasswordProfileNotFoundViewController".
class QForgotPasswordProfileNotFoundViewController : public QViewController {
 public:
  QForgotPasswordProfileNotFoundViewController();
  std::string className() const override { return "QForgotPasswordProfileNotFoundViewController"; }

  void bindLayout(platform::LayoutBinder& binder) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<std::string> accessibilityScreenName() override;

  void returnToSignInAction();
  void createNewAccountAction();
  void backAction();

 private:
  std::shared_ptr<platform::Label> headerLabel_;
  std::shared_ptr<platform::Label> informationDescription_;
  std::shared_ptr<platform::Button> returnToSignInButton_;
  std::shared_ptr<platform::Button> createNewAccountButton_;
  std::shared_ptr<platform::LayoutConstraint> spacingBeforeFooter_;
};

}  // namespace quor
