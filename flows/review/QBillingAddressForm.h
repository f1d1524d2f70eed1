#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/QViewController.h"

namespace quor::platform {
class Button;
class Label;
}  // namespace quor::platform

namespace quor {

struct QBaseAddress;
class QLocale;
class QPaymentInstrumentViewController;

// The one seam between the card screen and the billing-address form: what the card screen asks
// for when it opens the form. The form, once it has saved the address, hands it to
// `QPaymentInstrumentViewController::addPIforBillingAddress`, which adds or updates the card and
// leads on. The address screens replace `makeBillingAddressForm`'s body (and drop the stand-in).
struct QBillingAddressFormRequest {
  // The card screen's user flow: 0 and 2 open the sign-up-flow form, 1 the sign-in-flow form.
  unsigned long userFlow = 1;
  // Edit mode: the form adds the billing address of the card being edited.
  bool forEditedCard = false;
  // What the customer typed earlier in this checkout, or none.
  std::shared_ptr<QBaseAddress> startAddress;
  std::vector<std::shared_ptr<QLocale>> countries;
  std::shared_ptr<QLocale> selectedCountry;
};

std::shared_ptr<QViewController> makeBillingAddressForm(const QBillingAddressFormRequest& request,
                                                        const std::shared_ptr<QPaymentInstrumentViewController>& card);

// Stand-in until the address screens land: shows a fixed billing address and, on "Save Address",
// saves it through the address manager and hands it to the card screen.
class QBillingAddressStandInViewController : public QViewController {
 public:
  QBillingAddressStandInViewController(QBillingAddressFormRequest request,
                                       std::weak_ptr<QPaymentInstrumentViewController> card);
  std::string className() const override { return "QBillingAddressStandInViewController"; }
  const QBillingAddressFormRequest& request() const { return request_; }

  void viewDidLoad() override;
  void saveAddress();

 private:
  QBillingAddressFormRequest request_;
  std::weak_ptr<QPaymentInstrumentViewController> card_;
  std::shared_ptr<platform::Label> addressLabel_;
  std::shared_ptr<platform::Button> saveButton_;
};

}  // namespace quor
