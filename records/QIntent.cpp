#include "records/QIntent.h"

#include "records/QMerchantConfig.h"
#include "records/QRecordServices.h"
#include "text/QUtility.h"

namespace quor {

QIntent::QIntent() : holders_(QIntentHolders::current()) {}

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
  holders_->takeMerchantRules(*config);

  if (auto cards = listForKey(dictionary, "paymentInstrument")) holders_->takeCards(*cards);
  if (auto addresses = listForKey(dictionary, "shippingAddress")) holders_->takeShippingAddresses(*addresses);

  responseStatus_ = QUtility::q_nilOrObjectForKey(dictionary, "responseStatus");
}

}  // namespace quor
