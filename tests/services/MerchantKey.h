#pragma once

#include <memory>
#include <optional>
#include <string>

#include "records/QDataModel.h"
#include "records/QuorPaymentInfo.h"

namespace quor::testing {

// Gives the session record a payment information whose merchant carries this API key.
inline void setMerchantKey(std::optional<std::string> key) {
  auto merchant = std::make_shared<QuorMerchantInfo>();
  merchant->merchantAPIKey = std::move(key);
  auto payment = std::make_shared<QuorPaymentInfo>();
  payment->setMerchantInfo(merchant);
  QDataModel::sharedInstance()->setPaymentInfo(payment);
}

}  // namespace quor::testing
