#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

namespace quor {

// A new customer: whether a user name already has a wallet account, and the account creation
// (which always fetches the terms in force first so that their identifiers go with it).
// Stateless: class operations only; every completion runs once, on the main queue.
class QEnrollmentManager {
 public:
  using Text = std::optional<std::string>;
  using ErrorCompletion = std::function<void(const std::optional<platform::Error>& error)>;
  using LookupCompletion = std::function<void(const std::optional<platform::Error>& error, bool present)>;

  // countryCode: the checkout locale's numeric country code as decimal text (used for the terms
  // fetch); languageCode: "en-US" style (sent with the account). notificationEmail is nil when
  // the user name is the e-mail address.
  static void signUpUserWithFirstName(const Text& firstName, const Text& lastName, const Text& username,
                                      const Text& password, const Text& notificationEmail,
                                      const std::string& countryCode, const Text& languageCode,
                                      const Text& CPFforBrazil, ErrorCompletion completion);
  // The first and last names are not sent; they are kept for the account creation when the
  // user name has no account yet.
  static void identityLookup(const std::string& username, const Text& firstname, const Text& lastName,
                             LookupCompletion completion);

  // The codes of a failed account creation and of a failed lookup (offline first).
  static long signUpFailureCode(long transportErrorCode, const nlohmann::json& body);
  static long identityLookupFailureCode(long transportErrorCode, long httpStatus, const nlohmann::json& body);
};

}  // namespace quor
