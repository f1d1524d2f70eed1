/*
 * Keeps the state shared by a checkout: payment details, entered customer data, the chosen server
 * and the correlation identifier, together with the device's locale. The default locale details
 * live outside the instance under their own mutex and are cached at first use. Clearing comes in
 * two kinds: reset drops the payment and the correlation identifier, while
 * clearSensitiveDataStoredInSDK reduces the customer data to names and email address.
 */
#include "records/QDataModel.h"

#include <mutex>

#include "platform/base/Device.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Singleton.h"
#include "platform/base/Uuid.h"
#include "records/QCardSecrets.h"
#include "records/QRecordServices.h"
#include "text/UnicodeText.h"

namespace quor {

namespace {
std::mutex& detailsLock() {
  static std::mutex m;
  return m;
}
std::optional<nlohmann::json>& defaultLocaleDetails() {
  static std::optional<nlohmann::json> details;
  return details;
}
platform::SingletonSlot<QDataModel>& dataModelSlot() {
  static platform::SingletonSlot<QDataModel> slot("QDataModel", [](auto& s) {
    s.reset();
    std::lock_guard<std::mutex> l(detailsLock());
    defaultLocaleDetails().reset();
  });
  return slot;
}
}  // namespace

std::shared_ptr<QDataModel> QDataModel::sharedInstance() {
  return dataModelSlot().get([] { return std::make_shared<QDataModel>(); });
}

void QDataModel::selfDestruct() { dataModelSlot().reset(); }

nlohmann::json QDataModel::getDeviceLocaleDetails() {
  const auto& device = platform::Device::current();
  const std::string first = device.preferredLanguages.empty() ? std::string() : device.preferredLanguages.front();
  // With the preferred language "pt-BR" and the region "BR" the locale becomes "pt_BR". With
  // neither known it is a lone underscore.
  const std::string language = first.substr(0, 2);
  const std::string country = device.regionCode;
  return {{"languageCode", language}, {"countryCode", country}, {"locale", language + "_" + country}};
}

nlohmann::json QDataModel::getDefaultLocaleDetails() {
  dataModelSlot();  // the test reset forgets the cached details too
  std::lock_guard<std::mutex> lock(detailsLock());
  auto& details = defaultLocaleDetails();
  // Only the first call asks the device, so a later change of language or region does not show
  // here; getDeviceLocaleDetails reads it afresh.
  if (!details) details = getDeviceLocaleDetails();
  return *details;
}

std::string QDataModel::createUDIDString() { return platform::Uuid::uuidString(); }

bool QDataModel::isMobilePhone() const { return platform::Device::current().idiom != platform::InterfaceIdiom::Pad; }

// The identifier is built once and then reused until reset. Without a vendor identifier it stays
// absent, and the next call tries again. Its form is a new UUID, the upper-cased vendor identifier
// and "MBL" or "TAB", joined by underscores.
QDataModel::Text QDataModel::createCorrelationIdforaDevice() {
  if (!xCorrelationID_) {
    const std::string formFactor = isMobilePhone() ? "MBL" : "TAB";
    const std::string vendor = platform::Device::vendorIdentifier();
    if (!vendor.empty()) {
      xCorrelationID_ = createUDIDString() + "_" + UnicodeText::upperCased(vendor) + "_" + formFactor;
    }
  }
  QRecordServices::setCorrelationIdForAnalytics(xCorrelationID_);
  return xCorrelationID_;
}

void QDataModel::setQuorServer(std::int32_t value) {
  // The REST client must exist to hear the first change.
  QRecordServices::makeRestClient();
  // Stored before the post, so an observer that asks for the server gets the new value. The
  // notification goes out even when the value has not changed.
  quorServer_ = value;
  platform::NotificationCenter::defaultCenter().post(kEnvironmentChanged);
}

bool QDataModel::hasAmountAndCurrencySetByMerchant() const {
  // Only the currency is examined; the amount is judged by checkAmountIsNotZero.
  return paymentInfo_ && paymentInfo_->currency() && !paymentInfo_->currency()->empty();
}

bool QDataModel::checkAmountIsNotZero() const {
  if (!paymentInfo_ || !paymentInfo_->amount()) return false;
  const auto& amount = *paymentInfo_->amount();
  // The amount must be positive and unchanged by rounding to two decimals: 10.50 passes, while
  // 10.505 does not.
  return amount > platform::Decimal() && amount == amount.rounded(2, platform::Decimal::Rounding::Plain);
}

void QDataModel::reset() {
  paymentInfo_.reset();
  xCorrelationID_.reset();
}

void QDataModel::clearSensitiveDataStoredInSDK() {
  auto fresh = std::make_shared<QEnteredUserInfo>();
  if (const auto& current = enteredUserInfo_) {
    fresh->firstName = current->firstName;
    fresh->lastName = current->lastName;
    fresh->emailAddress = current->emailAddress;
    auto namesOnly = [](const std::shared_ptr<QBaseAddress>& from) -> std::shared_ptr<QBaseAddress> {
      // An absent address stays absent instead of becoming an empty record.
      if (!from) return nullptr;
      auto a = std::make_shared<QBaseAddress>();
      a->firstName = from->firstName;
      a->lastName = from->lastName;
      return a;
    };
    fresh->shippingAddress = namesOnly(current->shippingAddress);
    fresh->billingAddress = namesOnly(current->billingAddress);
    // The card number (and what is derived from it and from the security code) is overwritten,
    // not only dropped: a holder of the old record sees it gone too. The record never holds a
    // security code.
    QCardSecrets::wipe(current->cardNumber);
    QCardSecrets::wipe(current->cardNumberDigest);
    QCardSecrets::wipe(current->securityCodeDigest);
  }
  // This must come last: `current` is a reference to this member, so replacing it earlier would
  // make the wipes act on the new record and leave the old card data untouched. A new record is
  // stored even when there was none.
  enteredUserInfo_ = std::move(fresh);
}

}  // namespace quor
