#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Decimal.h"
#include "records/QuorLibraryDelegate.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"

namespace quor::testing {

// A merchant app's delegate that records what the library tells it.
class RecordingMerchant : public QuorLibraryDelegate {
 public:
  RecordingMerchant() {
    payment = std::make_shared<QuorPaymentInfo>();
    payment->setCurrency("USD");
    payment->setAmount(platform::Decimal::fromString("25.00"));
    auto merchant = std::make_shared<QuorMerchantInfo>();
    merchant->merchantAPIKey = "merchant-key";
    merchant->displayName = "Corner Shop";
    payment->setMerchantInfo(merchant);
  }

  std::shared_ptr<QuorPaymentInfo> paymentInfo() override { return payment; }
  std::int32_t quorServer() override { return server; }
  void checkoutSuccessWithSummary(const std::shared_ptr<QuorPaymentSummary>& summary) override {
    events.push_back("success");
    summaries.push_back(summary);
  }
  void checkoutCancelled() override { events.push_back("cancelled"); }
  void checkoutFailedWithError(const platform::Error& error) override {
    errors.push_back(error);
    events.push_back("failed " + std::to_string(error.code()));
  }
  std::optional<bool> suppressEnrollment() override { return suppress; }
  std::shared_ptr<platform::ViewController> baseViewControllerForSDKLaunch() override { return base; }

  std::shared_ptr<QuorPaymentInfo> payment;
  std::int32_t server = 2;
  std::optional<bool> suppress;
  std::shared_ptr<platform::ViewController> base;
  std::vector<platform::Error> errors;
  std::vector<std::string> events;
  std::vector<std::shared_ptr<QuorPaymentSummary>> summaries;
};

}  // namespace quor::testing
