#include "demo/DemoMerchant.h"

#include <cstdio>

#include "core/QuorMerchantInfo.h"
#include "core/QuorPaymentSummary.h"
#include "platform/base/Decimal.h"

namespace quor::demo {

DemoMerchant::DemoMerchant() : payment_(std::make_shared<QuorPaymentInfo>()) {
  auto merchant = std::make_shared<QuorMerchantInfo>();
  merchant->merchantAPIKey = "demo-merchant-key";
  merchant->displayName = "Demo Shop";
  payment_->setMerchantInfo(merchant);
  payment_->setCurrency("USD");
  payment_->setAmount(platform::Decimal::fromString("42.50"));
  payment_->setSubtotal(platform::Decimal::fromString("40.00"));
  payment_->setTax(platform::Decimal::fromString("2.50"));
  payment_->setOrderId("DEMO-0001");
}

void DemoMerchant::checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& /*summary*/) {
  outcomes_.push_back("success");
  std::printf("Merchant: payment confirmed\n");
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
