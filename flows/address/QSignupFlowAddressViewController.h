#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/QViewController.h"

namespace quor {

struct QAddress;
class QLocale;

// The shipping- and billing-address form. Minimal for now: what it is opened with; the screen
// itself comes with the address work.
class QSignupFlowAddressViewController : public QViewController {
 public:
  QSignupFlowAddressViewController(bool asBillingAddress, std::shared_ptr<QAddress> address,
                                   std::vector<std::shared_ptr<QLocale>> countries, std::shared_ptr<QLocale> selected)
      : QViewController("QSignupFlowAddressViewController"),
        isBillingAddress_(asBillingAddress),
        address_(std::move(address)),
        countries_(std::move(countries)),
        selectedCountry_(std::move(selected)) {
    setTitle("Address");
  }
  std::string className() const override { return "QSignupFlowAddressViewController"; }

  bool isBillingAddress() const { return isBillingAddress_; }
  const std::vector<std::shared_ptr<QLocale>>& countries() const { return countries_; }
  const std::shared_ptr<QLocale>& selectedCountry() const { return selectedCountry_; }
  unsigned long currentUserFlow() const { return currentUserFlow_; }
  void setCurrentUserFlow(unsigned long flow) { currentUserFlow_ = flow; }
  bool afterFreshIdentityLookup() const { return afterFreshIdentityLookup_; }
  void setAfterFreshIdentityLookup(bool after) { afterFreshIdentityLookup_ = after; }

 private:
  bool isBillingAddress_;
  std::shared_ptr<QAddress> address_;
  std::vector<std::shared_ptr<QLocale>> countries_;
  std::shared_ptr<QLocale> selectedCountry_;
  unsigned long currentUserFlow_ = 0;
  bool afterFreshIdentityLookup_ = false;
};

}  // namespace quor
