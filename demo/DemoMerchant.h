#pragma once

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
  std::int32_t quorServer() override { return 2; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) override;
  void checkoutCancelled() override;
  void checkoutFailedWithError(const platform::Error& error) override;

  const std::vector<std::string>& outcomes() const { return outcomes_; }
  // The summary of the last successful checkout.
  const std::shared_ptr<QuorPaymentSummary>& lastSummary() const { return lastSummary_; }

 private:
  std::shared_ptr<QuorPaymentInfo> payment_;
  std::vector<std::string> outcomes_;
  std::shared_ptr<QuorPaymentSummary> lastSummary_;
};

}  // namespace quor::demo
