#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quor {

// The session manager. Only what the persisted-values store needs exists so far: whether a
// session manager has been created. The session controller proper grows here.
class QSDKManager {
 public:
  static std::shared_ptr<QSDKManager> sharedInstance();
  // The current session manager, without creating one.
  static std::shared_ptr<QSDKManager> existingInstance();

  // The merchant API key of the session record's payment information; absent when none.
  static std::optional<std::string> getMerchantAPIKey();

  // The return to a fresh sign-in. So far it only drops the signed-in customer's credentials
  // (the access token and the server session token); the screens come with the session
  // endings.
  void kickUserToSignIn();
  int kickUserToSignInCount() const { return kickUserToSignInCount_; }

 private:
  int kickUserToSignInCount_ = 0;
};

}  // namespace quor
