#pragma once

#include <memory>

#include "ui/QViewController.h"

namespace quor {

class QBaseSignInViewController;

// The new customer's sign-up screen. Minimal for now: it notes when its view loaded, which the
// session controller keeps; the screen itself comes with the enrolment work.
class QSignUpViewController : public QViewController {
 public:
  QSignUpViewController();
  std::string className() const override { return "QSignUpViewController"; }
  void viewDidLoad() override;

  // The sign-in screen that switched here, kept for a switch back (weak: it holds this screen).
  std::shared_ptr<QBaseSignInViewController> signInViewController() const { return signInViewController_.lock(); }
  void setSignInViewController(const std::shared_ptr<QBaseSignInViewController>& screen) {
    signInViewController_ = screen;
  }

 private:
  std::weak_ptr<QBaseSignInViewController> signInViewController_;
};

}  // namespace quor
