#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// Sign-in state. Minimal for now: whether a customer is remembered or has checked out on this device.
class QSignInManager {
 public:
  static std::shared_ptr<QSignInManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();
  bool hasUserRememberedEmailAddress() const { return rememberedEmail_.has_value(); }
  bool hasUserEverDoneCheckoutWithZol() const { return everCheckedOut_; }
  std::optional<std::string> showEmailAddressForReturnedUser() const { return rememberedEmail_; }
  void setRememberedEmailAddress(std::optional<std::string> email) { rememberedEmail_ = std::move(email); }
  void setHasUserEverDoneCheckoutWithZol(bool done) { everCheckedOut_ = done; }

  QSignInManager() = default;
 private:
  std::optional<std::string> rememberedEmail_;
  bool everCheckedOut_ = false;
};

}  // namespace quor
