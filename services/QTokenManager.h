#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quor {

// The holder of the signed-in customer's OAuth tokens. Only what the request road reads is here
// so far: the access token and the device identifier of the token reply.
class QTokenManager {
 public:
  static std::shared_ptr<QTokenManager> sharedInstance();
  // Drops the shared instance; the next sharedInstance makes a fresh one.
  static void selfDestruct();

  const std::optional<std::string>& accessToken() const { return accessToken_; }
  void setAccessToken(std::optional<std::string> token) { accessToken_ = std::move(token); }
  const std::optional<std::string>& deviceId() const { return deviceId_; }
  void setDeviceId(std::optional<std::string> id) { deviceId_ = std::move(id); }

 private:
  QTokenManager() = default;
  std::optional<std::string> accessToken_;
  std::optional<std::string> deviceId_;
};

}  // namespace quor
