#pragma once

#include "ui/QViewController.h"

namespace quor {

// The returning customer's sign-in screen. Minimal for now: the enrolment-offer switch the
// session controller sets; the screen itself comes with the sign-in work.
class QSignInViewController : public QViewController {
 public:
  QSignInViewController();
  std::string className() const override { return "QSignInViewController"; }

  bool suppressEnrollment() const { return suppressEnrollment_; }
  void setSuppressEnrollment(bool suppress) { suppressEnrollment_ = suppress; }

 private:
  bool suppressEnrollment_ = false;
};

}  // namespace quor
