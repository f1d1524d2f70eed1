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
  const std::optional<std::string>& accessToken() const { return accessToken_; }
  void setAccessToken(std::optional<std::string> token) { accessToken_ = std::move(token); }
  // Ends the server session. Minimal for now: counts the calls.
  void logoutV2Token() { ++logoutCalls_; }
  int logoutCalls() const { return logoutCalls_; }

  QTokenManager() = default;
 private:
  std::optional<std::string> accessToken_;
  int logoutCalls_ = 0;
};

}  // namespace quor
