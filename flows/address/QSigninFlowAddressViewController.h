#pragma once

#include <memory>

#include "flows/address/QBaseAddressViewController.h"

namespace quor {

// The address screen of a signed-in customer working from the review screen (flow 1): adding or
// editing a shipping address, or the billing address of a card added or edited from there. After
// a save it goes back to the screen that opened it (held weakly).
class QSigninFlowAddressViewController : public QBaseAddressViewController {
 public:
  QSigninFlowAddressViewController() = default;
  QSigninFlowAddressViewController(bool asBillingAddress, const std::shared_ptr<QBaseAddress>& address,
                                   LocaleList countries, std::shared_ptr<QLocale> selected);
  std::string className() const override { return "QSigninFlowAddressViewController"; }

  void viewDidLoad() override;
  void customizationAfterSuccess() override;
};

}  // namespace quor
