#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// Sign-in state. Minimal for now: whether a customer is
// remembered or has checked out on this device, from the persisted values.
class QSignInManager {
 public:
  static std::shared_ptr<QSignInManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();
  // A user name is kept under "UserLoginDetails".
  bool hasUserRememberedEmailAddress() const;
  std::optional<std::string> showEmailAddressForReturnedUser() const;
  // "ZolSuccessChckoutDetails" holds "YES" once a checkout has succeeded on this device.
  bool hasUserEverDoneCheckoutWithZol() const;

  QSignInManager() = default;

};

}  // namespace quor
