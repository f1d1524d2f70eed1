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
  bool isEditPaymentInstrumentFlow() const { return isEditPaymentInstrumentFlow_; }
  void setIsEditPaymentInstrumentFlow(bool edit) { isEditPaymentInstrumentFlow_ = edit; }
  bool afterFreshIdentityLookup() const { return afterFreshIdentityLookup_; }
  void setAfterFreshIdentityLookup(bool after) { afterFreshIdentityLookup_ = after; }

 private:
  unsigned long currentUserFlow_ = 0;
  bool afterFreshIdentityLookup_ = false;
  bool isEditPaymentInstrumentFlow_ = false;
};

}  // namespace quor
