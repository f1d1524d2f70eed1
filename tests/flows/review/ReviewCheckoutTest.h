#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/base/Decimal.h"
#include "records/QDataModel.h"
#include "records/QLocaleManager.h"
#include "records/QuorMerchantInfo.h"
#include "records/QuorPaymentInfo.h"
#include "services/QIntentManager.h"
#include "tests/support/ScreenTest.h"

namespace quor::testing {

inline constexpr const char* kDemoMerchantKey = "sandbox-demo-merchant-key";

// A US customer paying the demo merchant in dollars with shipping required. The derived fixture
// installs its own merchant delegate.
class ReviewCheckoutTest : public ScreenTest {
 protected:
  void setUpCheckout(const char* amount) {
    auto locale = QLocaleManager::sharedInstance();
    locale->setUserEnrolledCountry(std::string("US"));
    locale->setUserSelectedLocale(std::string("en-US"));
    QDataModel::sharedInstance()->setQuorServer(2);
    merchantInfo = std::make_shared<QuorMerchantInfo>();
    merchantInfo->merchantAPIKey = kDemoMerchantKey;
    merchantInfo->displayName = "Demo Outfitters";
    merchantInfo->userReviewAction = 2;
    payment = std::make_shared<QuorPaymentInfo>();
    payment->setMerchantInfo(merchantInfo);
    payment->setCurrency("USD");
    payment->setAmount(platform::Decimal::fromString(amount));
    payment->setIsShippingAddressRequired(true);
    QDataModel::sharedInstance()->setPaymentInfo(payment);
  }

  // The returning customer's intent at the sandbox, with their cards and addresses.
  void createIntent() {
    bool done = false;
    QIntentManager::sharedInstance()->setIntentWithCompletion([&](const auto&, const auto& error) {
      EXPECT_FALSE(error);
      done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
  }

  std::shared_ptr<QuorMerchantInfo> merchantInfo;
  std::shared_ptr<QuorPaymentInfo> payment;
};

}  // namespace quor::testing
