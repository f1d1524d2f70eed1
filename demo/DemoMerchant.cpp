#include "demo/DemoMerchant.h"

#include <cstdio>

#include "platform/base/Decimal.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentSummary.h"

namespace quor::demo {

DemoMerchant::DemoMerchant() : payment_(std::make_shared<QuorPaymentInfo>()) {
  auto merchant = std::make_shared<QuorMerchantInfo>();
  // The merchant the sandbox knows (sandbox/fixtures/merchants.json).
  merchant->merchantAPIKey = "sandbox-demo-merchant-key";
  merchant->displayName = "Demo Shop";
  payment_->setMerchantInfo(merchant);
  payment_->setCurrency("USD");
  payment_->setAmount(platform::Decimal::fromString("42.50"));
  payment_->setSubtotal(platform::Decimal::fromString("40.00"));
  payment_->setTax(platform::Decimal::fromString("2.50"));
  payment_->setOrderId("DEMO-0001");
}

void DemoMerchant::checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) {
  outcomes_.push_back("success");
  lastSummary_ = summary;
  std::printf("Merchant: payment confirmed\n");
  if (!summary) return;
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"callId", &summary->callId},           {"encPaymentData", &summary->encPaymentData},
      {"encKey", &summary->encKey},           {"lastFourDigits", &summary->lastFourDigits},
      {"cardBrand", &summary->cardBrand},     {"cardType", &summary->cardType},
      {"countryCode", &summary->countryCode}, {"postalCode", &summary->postalCode}};
  for (const auto& [name, value] : fields) {
    std::printf("  %s: %s\n", name, value->has_value() ? (*value)->c_str() : "(none)");
  }
}

void DemoMerchant::checkoutCancelled() {
  outcomes_.push_back("cancelled");
  std::printf("Merchant: checkout cancelled\n");
}

void DemoMerchant::checkoutFailedWithError(const platform::Error& error) {
  outcomes_.push_back("failed " + std::to_string(error.code()));
  std::printf("Merchant: checkout failed (%ld): %s\n", error.code(),
              error.stringValue(platform::kLocalizedFailureReasonErrorKey).c_str());
}

}  // namespace quor::demo
