#pragma once

#include <optional>
#include <string>

#include "platform/base/Export.h"
#include "records/QBaseAddress.h"

namespace quor {

// What the merchant knows of its customer; prefills the sign-up screen. Its own names replace
// the address record's (only these three are read).
struct QUOR_EXPORT QuorUserInfo : QBaseAddress {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> emailAddress;
};

}  // namespace quor
