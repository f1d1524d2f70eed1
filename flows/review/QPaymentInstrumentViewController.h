#pragma once

#include <string>

#include "ui/QViewController.h"

namespace quor {

// The add and edit card screen. Minimal for now: its user flow; the screen itself comes with the
// card work.
class QPaymentInstrumentViewController : public QViewController {
 public:
  QPaymentInstrumentViewController() : QViewController("QPaymentInstrumentViewController") { setTitle("Card"); }
  std::string className() const override { return "QPaymentInstrumentViewController"; }

  unsigned long currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(unsigned long flow) { currentUserFlow_ = flow; }

 private:
  unsigned long currentUserFlow_ = 0;
};

}  // namespace quor
