#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/QuorLibraryDelegate.h"
#include "records/QuorPaymentInfo.h"

namespace quor::demo {

// The demo shop's side of a checkout: what it sells and what it hears back.
class DemoMerchant : public QuorLibraryDelegate {
 public:
  DemoMerchant();

  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return payment_; }
  // The basket's total, tax included: the shop's 2.50 of tax when the total covers it, the rest
  // the subtotal (the checkout sends all three).
  void setTotal(const platform::Decimal& total);
  std::int32_t quorServer() override { return 2; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) override;
  void checkoutCancelled() override;
  void checkoutFailedWithError(const platform::Error& error) override;

  // What the merchant heard, in order: "success", "cancelled", "failed <code>".
  const std::vector<std::string>& outcomes() const { return outcomes_; }
  // The shop's screen follows each outcome.
  void setOnOutcome(std::function<void()> onOutcome) { onOutcome_ = std::move(onOutcome); }
  // What the merchant heard last, in words ("" before any checkout ended).
  const std::string& lastOutcomeText() const { return lastOutcomeText_; }
  // The summary of the last successful checkout.
  const std::shared_ptr<QuorPaymentSummary>& lastSummary() const { return lastSummary_; }

 private:
  std::shared_ptr<QuorPaymentInfo> payment_;
  std::vector<std::string> outcomes_;
  std::shared_ptr<QuorPaymentSummary> lastSummary_;
  std::function<void()> onOutcome_;
  std::string lastOutcomeText_;
  int orders_ = 1;
};

}  // namespace quor::demo
