/*
 * Adapts the shared address form at two points: what it shows once loaded, and where control goes
 * after a successful save. viewDidLoad lets the base class build the form first and then sets the
 * preferred-address views, whose state the base class reads when it gathers the record. The base
 * class's save calls customizationAfterSuccess, which hands the address to a card screen or pops.
 */
#include "flows/address/QSigninFlowAddressViewController.h"

#include "flows/review/QPaymentInstrumentViewController.h"
#include "platform/ui/NavigationController.h"

namespace quor {

QSigninFlowAddressViewController::QSigninFlowAddressViewController(bool asBillingAddress,
                                                                   const std::shared_ptr<QBaseAddress>& address,
                                                                   LocaleList countries,
                                                                   std::shared_ptr<QLocale> selected) {
  initAsBillingAddressWithAddressObj(asBillingAddress, address, std::move(countries), std::move(selected));
}

void QSigninFlowAddressViewController::viewDidLoad() {
  QBaseAddressViewController::viewDidLoad();
  if (isBillingAddress()) {
    if (displayPreferredAddressView) displayPreferredAddressView->setHidden(true);
    if (assignPreferredAddressView) assignPreferredAddressView->setHidden(true);
    if (preferredAddressViewHeightConstraint) preferredAddressViewHeightConstraint->setConstant(0);
  } else {
    // Just one of the two views shows: the notice for an address that is already preferred, the
    // choice for another. collectInformation takes a visible notice as preferred.
    const bool isPreferred = address()->isPreferredAddress;
    if (displayPreferredAddressView) displayPreferredAddressView->setHidden(!isPreferred);
    if (assignPreferredAddressView) assignPreferredAddressView->setHidden(isPreferred);
  }
  if (breadcrumbHeightConstraint) breadcrumbHeightConstraint->setConstant(15);
  if (continueBreadcrumbVerticalSpacingConstraint) continueBreadcrumbVerticalSpacingConstraint->setConstant(20);
  if (breadcrumbLabel) breadcrumbLabel->setHidden(true);
  setShowRightNavBarButton(false);
}

void QSigninFlowAddressViewController::customizationAfterSuccess() {
  // The opening screen may be gone by now; a pop of one step then stands in for returning to it.
  auto previous = previousController();
  auto nav = navigationController();
  if (auto card = std::dynamic_pointer_cast<QPaymentInstrumentViewController>(previous)) {
    // The card screen adds or updates the card with the saved address and leads on itself.
    card->addPIforBillingAddress(savedAddressForHandOff());
  } else if (previous && nav) {
    nav->popToViewController(previous, true);
  } else if (nav) {
    nav->popViewControllerAnimated(true);
  }
  sendZNTScreenLoad("add_address_successful");
}

}  // namespace quor
