#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quor {

// The session controller (least form the backend road needs so far).
class QSDKManager {
 public:
  static std::shared_ptr<QSDKManager> sharedInstance();

  // The merchant API key of the session's merchant data; absent when none is set.
  static std::optional<std::string> getMerchantAPIKey();

  // Back to a fresh sign-in: drops the customer's session credentials.
  void kickUserToSignIn();
  int kickUserToSignInCount() const { return kickCount_; }

 private:
  QSDKManager() = default;
  int kickCount_ = 0;
};

}  // namespace quor
