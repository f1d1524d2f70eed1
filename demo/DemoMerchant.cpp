/*
 * Plays the shop's part in a checkout: it holds the payment data handed out through paymentInfo
 * and records how each checkout ends. The three callbacks share one order of work: note the
 * outcome, print it, set the sentence for the shop's screen, and call the handler last, so that
 * the handler reads the finished text.
 */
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
  setTotal(*platform::Decimal::fromString("42.50"));
  payment_->setOrderId("DEMO-0001");
}

void DemoMerchant::setTotal(const platform::Decimal& total) {
  const auto shopTax = *platform::Decimal::fromString("2.50");
  // A total of 42.50 splits into 40.00 and 2.50; a total of 2.00 is below the shop's tax, so the
  // 2.50 is not taken off and the subtotal cannot go negative.
  const auto tax = total >= shopTax ? shopTax : platform::Decimal();
  payment_->setAmount(total);
  payment_->setSubtotal(total - tax);
  payment_->setTax(tax);
}

void DemoMerchant::checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) {
  outcomes_.push_back("success");
  lastSummary_ = summary;
  // Copied before the payment gets its next id below, because the closing sentence must name the
  // order just paid.
  const std::string order = payment_->orderId().value_or("");
  std::printf("Merchant: payment confirmed for order %s\n", order.c_str());
  if (summary) {
    // Points at the summary's own fields, which stay alive through the loop because the caller's
    // shared pointer holds them.
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"callId", &summary->callId},           {"encPaymentData", &summary->encPaymentData},
        {"encKey", &summary->encKey},           {"lastFourDigits", &summary->lastFourDigits},
        {"cardBrand", &summary->cardBrand},     {"cardType", &summary->cardType},
        {"countryCode", &summary->countryCode}, {"postalCode", &summary->postalCode}};
    for (const auto& [name, value] : fields) {
      std::printf("  %s: %s\n", name, value->has_value() ? (*value)->c_str() : "(none)");
    }
  }
  lastOutcomeText_ = "Thank you! Order " + order + " is paid";
  if (summary && summary->lastFourDigits) lastOutcomeText_ += " with the card ending " + *summary->lastFourDigits;
  lastOutcomeText_ += ".";
  // The next basket is a new order.
  char next[32];
  // The count starts at 1, so the first success moves on to DEMO-0002; a cancelled or failed
  // checkout keeps its id for the next try.
  std::snprintf(next, sizeof next, "DEMO-%04d", ++orders_);
  payment_->setOrderId(std::string(next));
  if (onOutcome_) onOutcome_();
}

void DemoMerchant::checkoutCancelled() {
  outcomes_.push_back("cancelled");
  std::printf("Merchant: checkout cancelled\n");
  lastOutcomeText_ = "The checkout was cancelled; the basket is still here.";
  if (onOutcome_) onOutcome_();
}

void DemoMerchant::checkoutFailedWithError(const platform::Error& error) {
  outcomes_.push_back("failed " + std::to_string(error.code()));
  // Errors that end an open checkout (the service refused it) carry a code and a domain alone.
  std::string reason = error.stringValue(platform::kLocalizedFailureReasonErrorKey);
  if (reason.empty()) reason = error.stringValue(platform::kLocalizedDescriptionKey);
  if (reason.empty()) reason = "the service ended it (" + error.domain() + ")";
  std::printf("Merchant: checkout failed (%ld): %s\n", error.code(), reason.c_str());
  lastOutcomeText_ = "The checkout could not go on (error " + std::to_string(error.code()) + "): " + reason;
  if (onOutcome_) onOutcome_();
}

}  // namespace quor::demo
