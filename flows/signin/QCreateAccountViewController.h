#pragma once

#include <string>

#include "ui/QViewController.h"

namespace quor {

// The new customer's create-account screen. Minimal for now: it shows its class; the screen
// itself comes with the enrolment work.
class QCreateAccountViewController : public QViewController {
 public:
  QCreateAccountViewController() : QViewController("QCreateAccountViewController") { setTitle("Create Account"); }
  std::string className() const override { return "QCreateAccountViewController"; }
};

}  // namespace quor
