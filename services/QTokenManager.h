#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Timer.h"

namespace quor::platform {
class AuthenticationContext;
}

namespace quor {

// The signed-in customer's OAuth token bag and the keeper of two server-side sessions: the
// access token (renewed once shortly before it expires) and the server session token carried
// as "q-token" (renewed before its lifetime runs out, logged out at the end of a checkout).
// Everything but the access token runs on the main thread.
class QTokenManager : public std::enable_shared_from_this<QTokenManager> {
 public:
  using Text = std::optional<std::string>;

  static std::shared_ptr<QTokenManager> sharedInstance();
  // Stops the access-token timer and forgets the access-token snapshot; the instance, its tokens
  // and the server session stay.
  static void selfDestruct();

  // Takes a token reply; arms the access-token renewal.
  void readFromJSONDictionary(const nlohmann::json& reply);

  // The refresh token kept in the keychain stand-in as a biometry-protected item (never logged):
  // whether one is stored needs no evaluation; its value is read only through a context whose
  // biometric evaluation has just passed (the read spends that evaluation). A token reply keeps
  // its refresh token only while the customer allows biometric sign-in.
  bool hasRefreshToken() const;
  Text fetchRefreshToken(const platform::AuthenticationContext& context) const;
  // Stores a non-empty token; nil or "" stores nothing.
  void storeRefreshToken(const Text& token);
  void deleteRefreshToken();

  // Access-token renewal.
  void configureTimer();
  void startSessionTimerWithTimeInterval(double seconds);
  void resetSession();
  void sessionExpire();
  void refreshAccessToken();

  // ---- Access-token snapshot of a re-authentication: the token current before the customer
  // typed the password again, kept here so that no screen holds a token string. A re-authorisation
  // that is abandoned restores it; one that is passed discards it. Main thread.
  // Keeps the current access token (absent included), replacing an earlier snapshot.
  void saveAccessTokenSnapshot();
  bool hasAccessTokenSnapshot() const { return accessTokenSnapshot_.has_value(); }
  // Puts the kept token back as the access token and forgets the snapshot; nothing without one.
  void restoreAccessTokenSnapshot();
  // Forgets the snapshot; the access token stays as it is.
  void discardAccessTokenSnapshot() { accessTokenSnapshot_.reset(); }
  // Server session.
  void setV2TokenExpireTime(std::int64_t seconds) { v2TokenExpireTime_ = seconds; }
  std::int64_t v2TokenExpireTime() const { return v2TokenExpireTime_; }
  void startV2TokenSession(std::int64_t seconds);
  void renewV2Token();
  void logoutV2Token();
  bool isInV2TokenSession() const;

  // Read by the REST client for every request, from any thread.
  Text accessToken() const;
  void setAccessToken(Text token);

  const std::optional<nlohmann::json>& accessTokenExpirationTime() const { return accessTokenExpirationTime_; }
  void setAccessTokenExpirationTime(std::optional<nlohmann::json> v) { accessTokenExpirationTime_ = std::move(v); }
  const Text& scope() const { return scope_; }
  void setScope(Text v) { scope_ = std::move(v); }
  const Text& tokenType() const { return tokenType_; }
  void setTokenType(Text v) { tokenType_ = std::move(v); }
  const Text& refreshToken() const { return refreshToken_; }
  void setRefreshToken(Text v) { refreshToken_ = std::move(v); }
  Text deviceId() const;
  void setDeviceId(Text v);
  const Text& touchIDAllowToken() const { return touchIDAllowToken_; }
  void setTouchIDAllowToken(Text v) { touchIDAllowToken_ = std::move(v); }
  std::uint64_t refreshAccessTokenAttemptsCountDown() const { return refreshAccessTokenAttemptsCountDown_; }
  void setRefreshAccessTokenAttemptsCountDown(std::uint64_t v) { refreshAccessTokenAttemptsCountDown_ = v; }
  const std::shared_ptr<platform::Timer>& sessionTimer() const { return sessionTimer_; }
  const std::shared_ptr<platform::Timer>& v2TokenTimer() const { return v2TokenTimer_; }
  const std::shared_ptr<platform::Timer>& v2TokenLogoutTimer() const { return v2TokenLogoutTimer_; }

  // The process-wide server-session values (they outlive selfDestruct).
  static int renewalRetryBudget();
  static int logoutRetryBudget();
  static bool logoutHasFailed();

  // The access token's lifetime less this is when its renewal is asked for.
  static constexpr double kAccessTokenRenewalLead = 115.0;
  // The server session is renewed this long before its length runs out.
  static constexpr std::int64_t kV2TokenRenewalLead = 120;
  static constexpr std::int64_t kV2TokenDefaultLength = 480;
  static constexpr std::int64_t kV2TokenShortestLength = 20;
  static constexpr int kV2TokenRetryBudget = 5;
  static constexpr double kV2TokenRetryDelay = 1.0;

 private:
  QTokenManager() = default;
  void readReply(const nlohmann::json& reply, bool renewalAnswer);
  void armAccessTokenTimer(double seconds);
  double expirationSeconds() const;

  mutable std::mutex tokenLock_;  // accessToken and deviceId are read by request builders
  Text accessToken_;
  Text deviceId_;
  std::optional<nlohmann::json> accessTokenExpirationTime_;
  Text scope_;
  Text tokenType_;
  Text refreshToken_;
  Text touchIDAllowToken_;
  std::uint64_t refreshAccessTokenAttemptsCountDown_ = 0;
  std::shared_ptr<platform::Timer> sessionTimer_;
  std::shared_ptr<platform::Timer> v2TokenTimer_;
  std::shared_ptr<platform::Timer> v2TokenLogoutTimer_;
  std::int64_t v2TokenExpireTime_ = -1;
  std::optional<Text> accessTokenSnapshot_;  // outer: whether one is kept
};

}  // namespace quor
