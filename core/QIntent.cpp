/*
 * Spreads a service answer over the shared objects of the session. The merchant's configuration is
 * read first, and its accepted brands and countries go to the card and address managers before the
 * cards and shipping addresses are added to them. Each list then ends with a selected entry and,
 * where the managers hold any entry, a preferred one.
 */
#include "core/QIntent.h"

#include "core/QMerchantConfig.h"
#include "core/QPaymentInstrument.h"
#include "services/QAddressManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/QUtility.h"

namespace quor {

namespace {

std::vector<nlohmann::json> asJSONList(const std::vector<std::string>& codes) {
  return std::vector<nlohmann::json>(codes.begin(), codes.end());
}

}  // namespace

QIntent::QIntent()
    : paymentInstrumentManager_(QPaymentInstrumentManager::sharedInstance()),
      shippingAddressManager_(QAddressManager::sharedInstance()) {}

void QIntent::readFromJSONDictionary(const nlohmann::json& dictionary) {
  consumerTermsAndConditions_ = textForKey(dictionary, "consumerTermsConditions");
  intentId_ = textForKey(dictionary, "intentId");
  responseStatus_ = QUtility::q_nilOrObjectForKey(dictionary, "responseStatus");

  auto config = QMerchantConfig::sharedInstance();
  // A configuration of the wrong type would only wipe the one held.
  if (auto merchantConfig = objectForKey(dictionary, "merchantConfig")) {
    config->readFromJSONDictionary(*merchantConfig);
  }
  // Also without a configuration in this answer: the one fetched at button set-up holds.
  if (auto brands = config->paymentContraints()) paymentInstrumentManager_->setAcceptedCardTypesByMerchant(*brands);
  if (auto billing = config->billingConstraints()) {
    shippingAddressManager_->setAcceptedBillingCountriesByMerchant(asJSONList(*billing));
  }
  if (auto shipping = config->shippingContraints()) {
    shippingAddressManager_->setAcceptedShippingCountriesByMerchant(asJSONList(*shipping));
  }

  // A missing list leaves its manager's entries and selection as they were.
  if (auto cards = listForKey(dictionary, "paymentInstrument")) readCards(*cards);
  if (auto addresses = listForKey(dictionary, "shippingAddress")) readShippingAddresses(*addresses);

  responseStatus_ = QUtility::q_nilOrObjectForKey(dictionary, "responseStatus");
}

void QIntent::readCards(const nlohmann::json& list) {
  auto& manager = *paymentInstrumentManager_;
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    auto card = std::make_shared<QPaymentInstrument>();
    card->readFromJSONDictionary(element);
    manager.addPaymentInstrument(card);
    // The last default card read wins; the earlier ones lose their flag.
    if (card->isPreferredCard) manager.markPreferredPaymentInstrument(card);
    // Identifiers come from the service: compared as plain text, never as a pattern.
    const auto& wanted = card->billingAddress->addressID;
    // Keeps one billing address per identifier, counting those already in the manager. If two
    // cards carry "A1", the first adds its address and the second finds it. An address without an
    // identifier never matches and is added each time.
    bool known = false;
    for (const auto& address : manager.billingAddresses()) {
      if (wanted && address->addressID == wanted) {
        known = true;
        break;
      }
    }
    if (!known) manager.billingAddresses().push_back(card->billingAddress);
  }
  // The selection is the first card the manager holds, which may come from an earlier answer, and
  // null when it holds none.
  const auto& cards = manager.paymentInstruments();
  manager.setSelectedPaymentInstrument(cards.empty() ? nullptr : cards.front());
  // With no default card marked, the selected one takes that place.
  if (!manager.preferredPaymentInstrument() && manager.selectedPaymentInstrument()) {
    manager.markPreferredPaymentInstrument(manager.selectedPaymentInstrument());
  }
}

void QIntent::readShippingAddresses(const nlohmann::json& list) {
  auto& manager = *shippingAddressManager_;
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    auto address = std::make_shared<QAddress>();
    address->readFromJSONDictionary(element);
    // With several preferred addresses in the list, the last one read is the one the manager
    // keeps.
    if (address->isPreferredAddress) manager.setPreferredShippingAddress(address);
    manager.addShippingAddress(address);
  }
  const auto& addresses = manager.shippingAddresses();
  manager.setSelectedShippingAddress(addresses.empty() ? nullptr : addresses.front());
  if (!manager.preferredShippingAddress() && manager.selectedShippingAddress()) {
    // The fallback was not flagged by the service, so the flag is set here to agree with what the
    // manager is told.
    manager.selectedShippingAddress()->isPreferredAddress = true;
    manager.setPreferredShippingAddress(manager.selectedShippingAddress());
  }
}

}  // namespace quor
