#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Export.h"

namespace quor {

// The merchant's settings for a checkout. Checking them is the input validator's job.
struct QUOR_EXPORT QuorMerchantInfo {
  std::optional<std::string> displayName;
  // A PNG in the merchant app's bundle (name without extension) used as the logo.
  std::optional<std::string> merchantLogoAssetName;
  std::optional<std::string> merchantAPIKey;
  std::optional<std::string> customReviewActionContinueMessage;
  std::optional<std::string> externalProfileId;
  // 2: the review screen's continue action shows the total ("pay").
  std::int32_t userReviewAction = 0;
  // QAcceptCanadianDebitCard or QDenyCanadianDebitCard.
  std::optional<std::string> canadianDebitCardSupport;
  std::optional<std::string> externalClientId;
  // Name/value pairs sent with the intent: a JSON object, each member a pair (its value any JSON
  // value). Built with nlohmann-json's own header, which the app includes itself:
  //   info->customData = std::make_shared<const nlohmann::json>(nlohmann::json{{"giftWrap", true}});
  // Data nested more than 253 levels deep (objects and arrays, this object included) is refused
  // with error 400 before the checkout opens: the service reads no deeper.
  std::shared_ptr<const nlohmann::json> customData;
  // "fr_CA", "en-US": used after the customer's own choice.
  std::optional<std::string> preferredLocale;
  bool applyChildDirectedTreatment = false;
  bool disableCardScanning = false;
  bool communicateCardStoredOnFile = false;
};

inline constexpr const char* QAcceptCanadianDebitCard = "acceptCanadianDebitCard";
inline constexpr const char* QDenyCanadianDebitCard = "denyCanadianDebitCard";

}  // namespace quor
