#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quor {

// The signed-in customer's tokens. Minimal for now: the access token and the server logout.
class QTokenManager {
 public:
  static std::shared_ptr<QTokenManager> sharedInstance();
  // Drops this checkout's state; the next sharedInstance() makes a fresh one.
  static void selfDestruct();
  std::optional<std::string> accessToken() const { return accessToken_; }
  void setAccessToken(std::optional<std::string> token) { accessToken_ = std::move(token); }
  // The device identifier of the token reply ("deviceID").
  std::optional<std::string> deviceId() const { return deviceId_; }
  void setDeviceId(std::optional<std::string> id) { deviceId_ = std::move(id); }
  // Ends the server session (nothing to end yet).
  void logoutV2Token() {}

  QTokenManager() = default;
 private:
  std::optional<std::string> accessToken_;
  std::optional<std::string> deviceId_;
};

}  // namespace quor
