#pragma once

#include <memory>
#include <optional>
#include <string>

#include "records/QBaseAddress.h"

namespace quor {

// What the customer typed on the sign-up and card screens, kept to prefill them on return.
struct QEnteredUserInfo {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> emailAddress;
  std::shared_ptr<QBaseAddress> shippingAddress;
  std::shared_ptr<QBaseAddress> billingAddress;
  // The typed card number, kept only until the card is saved (then wiped): it refills the card
  // screen when the customer comes back to it before saving.
  std::optional<std::string> cardNumber;
  // What stays of a saved card's number: a keyed digest (to tell an unchanged form) and the last
  // four digits (for the locked row).
  std::optional<std::string> cardNumberDigest;
  std::optional<std::string> cardLastFour;
  // The security code itself is never kept; its keyed digest tells a corrected code from the one
  // sent last, so a change of the code alone still reaches the service.
  std::optional<std::string> securityCodeDigest;
  std::optional<std::string> expirationDate;
  std::optional<std::string> cardNickName;
  bool successfullyAddedPI = false;
  bool successfullyAddedAddress = false;
};

}  // namespace quor
