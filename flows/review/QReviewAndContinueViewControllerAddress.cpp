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

namespace {

// The country a stored address is edited in: its own, also when the picker would not offer it
// (India has no locale row; a merchant may have dropped a country since), so that what the
// customer did not pick is never sent. The list offered gains that country when it lacks it.
std::shared_ptr<QLocale> storedAddressCountry(const std::optional<std::string>& code,
                                             std::vector<std::shared_ptr<QLocale>>& offered) {
  auto manager = QLocaleManager::sharedInstance();
  if (offered.empty()) offered = manager->qlocaleList();  // what the screen offers for no list
  if (auto listed = QCountry::foundByCountryShortName<QLocale>(code, offered)) return listed;
  auto country = QCountry::foundByCountryShortName<QLocale>(code, manager->qlocaleList());
  if (!country) {
    const auto value = QCountry::countryEnumForCode(code);
    auto sdk = manager->sdkLocale();
    if (!value || !sdk) return nullptr;
    country = std::dynamic_pointer_cast<QLocale>(sdk->copy());
    QCountry own;
    own.countryEnum = *value;
    own.shortCountryName = code;
    own.fullCountryName = QCountry::fullCountryNameForCode(code);
    country->setQCountry(own);
  }
  offered.push_back(country);
  return country;
}

}  // namespace

void QReviewAndContinueViewController::launchEditAddressView() {
  sendZNTButtonClick("edit_address");
  auto selected = QAddressManager::sharedInstance()->selectedShippingAddress();
  auto countries = QSessionController::sharedInstance()->acceptedShippingLocales();
  auto country = storedAddressCountry(selected ? selected->countryCode : std::nullopt, countries);
  auto screen = std::make_shared<QSigninFlowAddressViewController>(false, selected, countries, country);
  screen->setIsEditAddressFlow(true);
  screen->setPreviousController(selfPointer());
  openBehindReauthorisation(screen);
  sendZNTScreenLoad("edit_address");
}

}  // namespace quor
