/*
 * Shows one fixed US billing address and saves it when the button is tapped. The save goes through
 * the address manager, whose callback either reports the failure on this screen or passes the
 * saved record to the card screen, which carries on from there. The form holds the card screen
 * weakly, so it does not keep that screen alive.
 */
#include "flows/review/QBillingAddressForm.h"

#include "core/QAddress.h"
#include "core/QDataModel.h"
#include "flows/review/QPaymentInstrumentViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "services/QAddressManager.h"
#include "text/QLocalizedString.h"
#include "ui/QLoadingViewController.h"

namespace quor {

std::shared_ptr<QViewController> makeBillingAddressForm(const QBillingAddressFormRequest& request,
                                                        const std::shared_ptr<QPaymentInstrumentViewController>& card) {
  return std::make_shared<QBillingAddressStandInViewController>(request, card);
}

namespace {

std::shared_ptr<QAddress> fixtureAddress() {
  auto address = std::make_shared<QAddress>();
  auto typed = QDataModel::sharedInstance()->enteredUserInfo();
  // The names come from what the customer has typed, each falling back by itself when the record,
  // the field or its text is missing. They are read anew on each call, so the save uses the names
  // as they stand at that moment.
  address->firstName = typed && typed->firstName && !typed->firstName->empty() ? *typed->firstName : "Robin";
  address->lastName = typed && typed->lastName && !typed->lastName->empty() ? *typed->lastName : "Meyer";
  address->line1 = "1 Billing Lane";
  address->city = "Springfield";
  address->stateProvinceCode = "IL";
  address->postalCode = "62701";
  address->countryCode = "US";
  address->phone = "2175550199";
  return address;
}

}  // namespace

QBillingAddressStandInViewController::QBillingAddressStandInViewController(
    QBillingAddressFormRequest request, std::weak_ptr<QPaymentInstrumentViewController> card)
    : QViewController("QBillingAddressStandInViewController"), request_(std::move(request)), card_(std::move(card)) {
  setTitle("Billing Address");
}

void QBillingAddressStandInViewController::viewDidLoad() {
  QViewController::viewDidLoad();
  auto address = fixtureAddress();
  addressLabel_ = std::make_shared<platform::Label>(platform::Rect{20, 20, 335, 60});
  addressLabel_->setNumberOfLines(0);
  // The optionals are dereferenced without a check, so fixtureAddress must go on setting all five
  // fields shown here.
  addressLabel_->setText(*address->line1 + ", " + *address->city + ", " + *address->stateProvinceCode + " " +
                         *address->postalCode + ", " + *address->countryCode);
  view()->addSubview(addressLabel_);
  saveButton_ = std::make_shared<platform::Button>(platform::Rect{20, 100, 335, 44});
  saveButton_->setTitle(QLocalizedString::localizedStringForKey("Save Address", std::nullopt));
  // The button belongs to the screen; a strong capture in its handler would form a cycle and the
  // screen would never be freed.
  std::weak_ptr<QBillingAddressStandInViewController> weak =
      std::static_pointer_cast<QBillingAddressStandInViewController>(shared_from_this());
  saveButton_->addTarget(
      this,
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->saveAddress();
      },
      platform::kControlEventTouchUpInside);
  view()->addSubview(saveButton_);
  setShowLeftNavBarButton(true);
}

void QBillingAddressStandInViewController::saveAddress() {
  QLoadingViewController::sharedInstance()->showSpinner();
  std::weak_ptr<QBillingAddressStandInViewController> weak =
      std::static_pointer_cast<QBillingAddressStandInViewController>(shared_from_this());
  QAddressManager::sharedInstance()->addShippingAddressWithAddressObject(
      fixtureAddress(),
      [weak](const std::optional<platform::Error>& error, const std::shared_ptr<QAddress>& saved, bool) {
        // The spinner is shared, so it is hidden before the check that the screen still exists;
        // otherwise a screen closed during the save would leave it spinning.
        QLoadingViewController::sharedInstance()->hideSpinner();
        auto self = weak.lock();
        if (!self) return;
        // A reply with neither an error nor an address also counts as a failure, so handleError
        // can be given an empty error.
        if (error || !saved) {
          self->handleError(error);
          return;
        }
        if (auto card = self->card_.lock()) card->addPIforBillingAddress(saved);
      });
}

}  // namespace quor
