#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/QBaseAddress.h"

namespace quor {

// What the customer typed on the sign-up and card screens, kept to prefill them on return.
struct QEnteredUserInfo {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> emailAddress;
  std::shared_ptr<QBaseAddress> shippingAddress;
  std::shared_ptr<QBaseAddress> billingAddress;
  std::optional<std::string> cardNumber;
  std::optional<std::string> expirationDate;
  std::optional<std::string> cvv;
  std::optional<std::string> cardNickName;
  bool successfullyAddedPI = false;
  bool successfullyAddedAddress = false;
};

}  // namespace quor
