#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace quor {

// The service's terms: fetches the terms in force, posts their acceptance and, once accepted,
// obtains the customer's token bag through the terms token grant. Stateless: class operations
// only; every completion runs once, on the main queue.
class QTermsAndConditionsManager {
 public:
  // Error or none; the terms result ({"termsGUIDs": [{"guid": ...}, ...]}) and the reply body.
  using FetchCompletion =
      std::function<void(const std::optional<platform::Error>& error, const std::optional<nlohmann::json>& terms,
                         const std::optional<nlohmann::json>& reply)>;
  using ErrorCompletion = std::function<void(const std::optional<platform::Error>& error)>;

  // The service name the account creation fetches terms for.
  static constexpr const char* kServiceName = "zol";

  static void getUpdatedTermsAndConditionsWithCompletion(FetchCompletion completion, const std::string& service,
                                                         const std::string& country, const std::string& language);
  // The parameters come from the screen and go out unchanged.
  static void acceptTermsAndConditionsWithCompletion(ErrorCompletion completion, const std::string& service,
                                                     const nlohmann::json& params);
  static void createAccessTokenForGrantTypeUpdatedTermsWithWithCompletion(ErrorCompletion completion,
                                                                          const nlohmann::json& termGUIDs);

  // The terms result of a fetch reply: one {"guid"} per element of "TC", in order.
  static nlohmann::json termsResultFromReply(const nlohmann::json& reply);
  // The code of a failed fetch or accept: offline first, then the HTTP status.
  static long termsFailureCode(long transportErrorCode, long httpStatus);
};

}  // namespace quor
