// The review screen's way into the address screens: adding a shipping address and editing the
// selected one, behind the password prompt while the session is restricted. Both come back here
// after a save (the address screen pops to this screen).
#include "flows/address/QSigninFlowAddressViewController.h"
#include "flows/review/QReviewAndContinueViewController.h"
#include "records/QCountry.h"
#include "records/QDataModel.h"
#include "records/QLocaleManager.h"
#include "records/QSessionController.h"
#include "services/QAddressManager.h"

namespace quor {

void QReviewAndContinueViewController::launchAddAddressView() {
  auto entered = QDataModel::sharedInstance()->enteredUserInfo();
  const auto countries = QSessionController::sharedInstance()->acceptedShippingLocales();
  auto screen = std::make_shared<QSigninFlowAddressViewController>(
      false, entered ? entered->shippingAddress : nullptr, countries,
      QLocaleManager::sharedInstance()->defaultCountryFromArray(countries));
  screen->setPreviousController(selfPointer());
  openBehindReauthorisation(screen);
}

void QReviewAndContinueViewController::launchEditAddressView() {
  sendZNTButtonClick("edit_address");
  auto selected = QAddressManager::sharedInstance()->selectedShippingAddress();
  auto country = QCountry::foundByCountryShortName<QLocale>(selected ? selected->countryCode : std::nullopt,
                                                            QLocaleManager::sharedInstance()->qlocaleList());
  auto screen = std::make_shared<QSigninFlowAddressViewController>(
      false, selected, QSessionController::sharedInstance()->acceptedShippingLocales(), country);
  screen->setIsEditAddressFlow(true);
  screen->setPreviousController(selfPointer());
  openBehindReauthorisation(screen);
  sendZNTScreenLoad("edit_address");
}

}  // namespace quor
