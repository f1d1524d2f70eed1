#pragma once

#include "ui/QViewController.h"

namespace quor {

// The new customer's sign-up screen. Minimal for now: it notes when its view loaded, which the
// session controller keeps; the screen itself comes with the enrolment work.
class QSignUpViewController : public QViewController {
 public:
  QSignUpViewController();
  std::string className() const override { return "QSignUpViewController"; }
  void viewDidLoad() override;
};

}  // namespace quor
