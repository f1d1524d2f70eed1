#pragma once

#include <memory>
#include <vector>

#include "flows/address/QBaseAddressViewController.h"

namespace quor {

// The address step inside a sequence of screens: a new customer's shipping address (flow 0), the
// shipping address of a signed-in customer who has none (flow 2), and the billing address of a
// card added in flows 0 and 2. It holds the screen it leads to and the one that opened it.
class QSignupFlowAddressViewController : public QBaseAddressViewController {
 public:
  QSignupFlowAddressViewController() = default;
  // The initialiser's steps (billing, the address to start from, the countries, the selection).
  QSignupFlowAddressViewController(bool asBillingAddress, const std::shared_ptr<QBaseAddress>& address,
                                   LocaleList countries, std::shared_ptr<QLocale> selected);
  std::string className() const override { return "QSignupFlowAddressViewController"; }

  void viewDidLoad() override;
  void setupBreadCrumbLabelView();
  void checktoDisplayBannerMessage();
  void customizationAfterSuccess() override;

  // Held strongly, in place of the base screen's weak reference.
  std::shared_ptr<QViewController> previousController() const { return previous_; }
  void setPreviousController(std::shared_ptr<QViewController> controller) {
    QViewController::setPreviousController(controller);
    previous_ = std::move(controller);
  }

 private:
  std::shared_ptr<QViewController> previous_;
};

}  // namespace quor
