// The services' side of what the records ask of them (records/QRecordServices.h).
#include "records/QRecordServices.h"

#include "records/QAddress.h"
#include "records/QMerchantConfig.h"
#include "records/QPaymentInstrument.h"
#include "services/QARMSessionManager.h"
#include "services/QAddressManager.h"
#include "services/QDataAccessManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "services/analytics/QGATracking.h"

namespace quor {

// The identifier is optional and goes on as it came, so an absent one reaches the tracker too
// instead of being filtered out here.
void QRecordServices::setCorrelationIdForAnalytics(const std::optional<std::string>& id) {
  QGATracking::sharedInstance()->setCorrelationIdForGA(id);
}

void QRecordServices::dropNonEssentialAnalyticsCookies() {
  QGATracking::sharedInstance()->setDrop_nonessential_cookies(true);
}

// The instance is not kept; the call is made only for the effect of asking for the shared session
// manager.
void QRecordServices::makeRestClient() { QARMSessionManager::sharedInstance(); }

void QRecordServices::fetchImageWithPath(const std::string& path, ImageCompletion completion) {
  QDataAccessManager::sharedInstance()->fetchImageWithPath(path, std::move(completion));
}

namespace {

// The address manager's country setters take JSON values, so each code becomes a JSON string, with
// order and duplicates kept.
std::vector<nlohmann::json> asJSONList(const std::vector<std::string>& codes) {
  return std::vector<nlohmann::json>(codes.begin(), codes.end());
}

// The card and address managers in force when the intent record was made.
class QManagersAsIntentHolders : public QIntentHolders {
 public:
  // Both managers are looked up once and owned from then on. Lists read later still go to these
  // two, even if the shared card manager has been dropped and a fresh one made meanwhile.
  QManagersAsIntentHolders()
      : paymentInstrumentManager_(QPaymentInstrumentManager::sharedInstance()),
        shippingAddressManager_(QAddressManager::sharedInstance()) {}

  // A list missing from the configuration leaves the manager's earlier rule in place; a list that
  // is present but empty replaces it.
  void takeMerchantRules(const QMerchantConfig& config) override {
    if (auto brands = config.paymentContraints()) paymentInstrumentManager_->setAcceptedCardTypesByMerchant(*brands);
    if (auto billing = config.billingConstraints()) {
      shippingAddressManager_->setAcceptedBillingCountriesByMerchant(asJSONList(*billing));
    }
    if (auto shipping = config.shippingContraints()) {
      shippingAddressManager_->setAcceptedShippingCountriesByMerchant(asJSONList(*shipping));
    }
  }

  // Adds the cards to those the manager already lists, then settles the selected and the default
  // card. With X, Y (default) and Z read into an empty manager, X ends up selected and Y is the
  // default; with no default among them, X is both.
  void takeCards(const nlohmann::json& list) override {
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
      // An address without an identifier matches nothing and is appended each time: billing
      // identifiers A, A, none, none add three entries to an empty list.
      bool known = false;
      for (const auto& address : manager.billingAddresses()) {
        if (wanted && address->addressID == wanted) {
          known = true;
          break;
        }
      }
      if (!known) manager.billingAddresses().push_back(card->billingAddress);
    }
    const auto& cards = manager.paymentInstruments();
    manager.setSelectedPaymentInstrument(cards.empty() ? nullptr : cards.front());
    // Runs after the loop so that the first card becomes the default only if no card claimed that
    // place, in this list or before it.
    if (!manager.preferredPaymentInstrument() && manager.selectedPaymentInstrument()) {
      manager.markPreferredPaymentInstrument(manager.selectedPaymentInstrument());
    }
  }

  // Follows the same pattern as takeCards: the last address flagged as preferred is the one the
  // manager keeps as such, and the first listed one is selected.
  void takeShippingAddresses(const nlohmann::json& list) override {
    auto& manager = *shippingAddressManager_;
    for (const auto& element : list) {
      if (!element.is_object()) continue;
      auto address = std::make_shared<QAddress>();
      address->readFromJSONDictionary(element);
      if (address->isPreferredAddress) manager.setPreferredShippingAddress(address);
      manager.addShippingAddress(address);
    }
    const auto& addresses = manager.shippingAddresses();
    manager.setSelectedShippingAddress(addresses.empty() ? nullptr : addresses.front());
    if (!manager.preferredShippingAddress() && manager.selectedShippingAddress()) {
      // The flag is set on the shared object itself, so the listed, selected and preferred address
      // agree.
      manager.selectedShippingAddress()->isPreferredAddress = true;
      manager.setPreferredShippingAddress(manager.selectedShippingAddress());
    }
  }

 private:
  std::shared_ptr<QPaymentInstrumentManager> paymentInstrumentManager_;
  std::shared_ptr<QAddressManager> shippingAddressManager_;
};

}  // namespace

std::shared_ptr<QIntentHolders> QIntentHolders::current() { return std::make_shared<QManagersAsIntentHolders>(); }

}  // namespace quor
