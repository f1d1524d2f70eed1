/*
 * Holds the customer's tokens and keeps two things alive by timer: the access token and the server
 * session. A token reply passes through readReply into the fields, and for biometric sign-in into
 * storage, then arms a timer; when that fires, a renewal is requested and its answer takes the
 * same path. The server session has its own timers for renewal and logout retries, with separate
 * retry budgets. Its open flag decides whether a late renewal answer may continue the session, so
 * startV2TokenSession must have run before logoutV2Token has a session to end.
 */
#include "services/QTokenManager.h"

#include <cstdlib>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Singleton.h"
#include "records/QDataStorageManager.h"
#include "services/QDataAccessManager.h"
#include "services/QHttpResponseStatus.h"
#include "services/QReply.h"
#include "services/QSecurityManager.h"
#include "services/QSignInManager.h"

namespace quor {

namespace {

// Process-wide values of the server session; they outlive selfDestruct.
struct ServerSessionState {
  int renewalBudget = QTokenManager::kV2TokenRetryBudget;
  int logoutBudget = QTokenManager::kV2TokenRetryBudget;
  // Lets a logout retry pass the check in logoutV2Token, which has already cleared the open flag
  // by then.
  bool logoutFailed = false;
  bool open = false;
};
ServerSessionState serverSession;

// The test reset drops the manager with its timers and forgets the server session.
platform::SingletonSlot<QTokenManager>& tokenManagerSlot() {
  static platform::SingletonSlot<QTokenManager> slot("QTokenManager", [](auto& s) {
    if (auto old = s.exchange(nullptr)) {
      old->resetSession();
      if (old->v2TokenTimer()) old->v2TokenTimer()->invalidate();
      if (old->v2TokenLogoutTimer()) old->v2TokenLogoutTimer()->invalidate();
    }
    serverSession = ServerSessionState{};
  });
  return slot;
}

}  // namespace

std::shared_ptr<QTokenManager> QTokenManager::sharedInstance() {
  return tokenManagerSlot().get([] { return std::shared_ptr<QTokenManager>(new QTokenManager()); });
}

// The instance, its tokens and the server session all stay; what goes is the access token timer
// and the snapshot.
void QTokenManager::selfDestruct() {
  auto tokens = sharedInstance();
  tokens->resetSession();
  // A snapshot belongs to one checkout's re-authentication; a later one must never get it back.
  tokens->discardAccessTokenSnapshot();
}

void QTokenManager::saveAccessTokenSnapshot() { accessTokenSnapshot_ = accessToken(); }

// Works once per snapshot: it is cleared after use, so a second call leaves the current token as
// it is.
void QTokenManager::restoreAccessTokenSnapshot() {
  if (!accessTokenSnapshot_) return;
  setAccessToken(*accessTokenSnapshot_);
  accessTokenSnapshot_.reset();
}

// Returns a copy made under the lock, so the caller's value stays valid while another thread sets
// a new token.
QTokenManager::Text QTokenManager::accessToken() const {
  std::lock_guard lock(tokenLock_);
  return accessToken_;
}

void QTokenManager::setAccessToken(Text token) {
  std::lock_guard lock(tokenLock_);
  accessToken_ = std::move(token);
}

QTokenManager::Text QTokenManager::deviceId() const {
  std::lock_guard lock(tokenLock_);
  return deviceId_;
}

void QTokenManager::setDeviceId(Text v) {
  std::lock_guard lock(tokenLock_);
  deviceId_ = std::move(v);
}

void QTokenManager::readFromJSONDictionary(const nlohmann::json& reply) { readReply(reply, false); }

// Merges the reply into the held values: a field that is absent keeps its former value, so a
// renewal answer with only an access token does not lose the refresh token. The timer comes last
// because it depends on the lifetime read above.
void QTokenManager::readReply(const nlohmann::json& reply, bool renewalAnswer) {
  using platform::q_nilOrObjectForKey;
  using platform::q_stringForKey;
  if (auto token = q_stringForKey(reply, "access_token")) setAccessToken(token);
  // Tests the held token and not the reply's: once there is an access token, even from an earlier
  // reply, the session id is cleared.
  if (accessToken()) QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
  // Kept as raw JSON, since the lifetime may come as a number or as text; expirationSeconds
  // converts it.
  if (auto expires = q_nilOrObjectForKey(reply, "expires_in")) accessTokenExpirationTime_ = expires;
  if (auto scope = q_stringForKey(reply, "scope")) scope_ = scope;
  if (auto type = q_stringForKey(reply, "token_type")) tokenType_ = type;
  if (auto refresh = q_stringForKey(reply, "refresh_token")) refreshToken_ = refresh;
  // Persisted only for biometric sign-in; a customer who has not allowed it keeps none.
  if (refreshToken_ && QSignInManager::didUserAcceptTouchID()) storeRefreshToken(refreshToken_);
  if (auto device = q_stringForKey(reply, "deviceID")) setDeviceId(device);
  // A renewal answer without a lifetime would arm a renewal that fires at once, and so on
  // without end; such an answer leaves the access token to expire instead.
  if (renewalAnswer && !q_nilOrObjectForKey(reply, "expires_in") &&
      expirationSeconds() - kAccessTokenRenewalLead <= 0) {
    // Reached when the lifetime kept from an earlier reply is also no longer than the lead. If the
    // kept lifetime is longer, the timer is armed again with that one.
    resetSession();
    return;
  }
  configureTimer();
}

// Accepts 3600 and "3600" alike. A missing value, another JSON type or text that does not start
// with a number gives 0.
double QTokenManager::expirationSeconds() const {
  if (!accessTokenExpirationTime_) return 0;
  const nlohmann::json& value = *accessTokenExpirationTime_;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr);
  return 0;
}

bool QTokenManager::hasRefreshToken() const { return QDataStorageManager::hasObjectForKey(kQSDKRefreshTokenDetails); }

// Reads storage only, not the copy in memory. A value of the wrong type or an empty string counts
// as no token, just like an absent one.
QTokenManager::Text QTokenManager::fetchRefreshToken(const platform::AuthenticationContext& context) const {
  auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKRefreshTokenDetails, context);
  if (!stored || !stored->is_string() || stored->get<std::string>().empty()) return std::nullopt;
  return stored->get<std::string>();
}

void QTokenManager::storeRefreshToken(const Text& token) {
  // An empty token would read as "stored" without being usable.
  if (!token || token->empty()) return;
  QDataStorageManager::storeObject(nlohmann::json(*token), kQSDKRefreshTokenDetails);
}

// Both copies must go: if the one in memory stayed, the next readReply could write it back to
// storage.
void QTokenManager::deleteRefreshToken() {
  QDataStorageManager::removeObjectForKey(kQSDKRefreshTokenDetails);
  refreshToken_.reset();
}

void QTokenManager::configureTimer() {
  // Renews ahead of expiry: with a lead of 60, for example, a lifetime of 3600 would give a timer
  // of 3540 seconds.
  startSessionTimerWithTimeInterval(expirationSeconds() - kAccessTokenRenewalLead);
}

// Moves to the main queue, so the timer is replaced there wherever the reply was handled. The weak
// reference means that a manager dropped meanwhile arms nothing.
void QTokenManager::startSessionTimerWithTimeInterval(double seconds) {
  std::weak_ptr<QTokenManager> weak = shared_from_this();
  platform::DispatchQueue::main().async([weak, seconds] {
    if (auto self = weak.lock()) self->armAccessTokenTimer(seconds);
  });
}

void QTokenManager::armAccessTokenTimer(double seconds) {
  resetSession();
  // Needed although resetSession sets the same value, because that call returns early when there
  // is no timer yet.
  refreshAccessTokenAttemptsCountDown_ = 1;
  std::weak_ptr<QTokenManager> weak = shared_from_this();
  sessionTimer_ = platform::Timer::scheduledTimer(seconds, false, [weak](platform::Timer&) {
    if (auto self = weak.lock()) self->sessionExpire();
  });
}

void QTokenManager::resetSession() {
  if (!sessionTimer_) return;
  sessionTimer_->invalidate();
  sessionTimer_.reset();
  refreshAccessTokenAttemptsCountDown_ = 1;
}

void QTokenManager::sessionExpire() { refreshAccessToken(); }

// The count is lowered before sending, so the failure handler sees what is left. Armed with 1, it
// drops to 0 here and a failure is not repeated. The refresh token sent is the one in memory, so
// no biometric check is involved.
void QTokenManager::refreshAccessToken() {
  if (refreshAccessTokenAttemptsCountDown_ > 0) --refreshAccessTokenAttemptsCountDown_;
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->createAccessTokenForGrantTypeTokenRenewalWithSuccess(
      [self](const auto&, const auto&, const auto& body) { self->readReply(reply::json(body), true); },
      [self](const auto&, const auto&, const auto&, const auto&) {
        if (self->refreshAccessTokenAttemptsCountDown_ > 0) self->refreshAccessToken();
      },
      refreshToken_);
}

// A length of zero or less means "as long as before" and uses the remembered length, or the
// default if that is below the shortest allowed. A positive length applies to this round and is
// remembered only while the remembered value is negative.
void QTokenManager::startV2TokenSession(std::int64_t seconds) {
  // A logout retry still pending from the previous session would otherwise fire later and close
  // the new one.
  if (v2TokenLogoutTimer_ && v2TokenLogoutTimer_->isValid()) v2TokenLogoutTimer_->invalidate();
  std::int64_t length;
  if (seconds <= 0) {
    if (v2TokenExpireTime_ < kV2TokenShortestLength) v2TokenExpireTime_ = kV2TokenDefaultLength;
    length = v2TokenExpireTime_;
  } else {
    if (v2TokenExpireTime_ < 0) v2TokenExpireTime_ = seconds;
    length = seconds;
  }
  // One planned renewal at a time: a restarted session replaces the one pending.
  if (v2TokenTimer_) v2TokenTimer_->invalidate();
  std::weak_ptr<QTokenManager> weak = shared_from_this();
  v2TokenTimer_ = platform::Timer::scheduledTimer(static_cast<double>(length - kV2TokenRenewalLead), false,
                                                  [weak](platform::Timer&) {
                                                    if (auto self = weak.lock()) self->renewV2Token();
                                                  });
  serverSession.open = true;
}

void QTokenManager::renewV2Token() {
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->renewV2TokenWithSuccess(
      [self](const auto&, const auto&, const auto&) {
        // A logout may have closed the session while this request was under way. Restarting would
        // mark it open again, so the session id is dropped instead.
        if (serverSession.open) {
          self->startV2TokenSession(-1);
          serverSession.renewalBudget = kV2TokenRetryBudget;
        } else {
          QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
        }
      },
      [self](const auto&, const auto&, const auto&, const auto&) {
        // Compares the value before the decrement: with a budget of 3, the first two failures (3,
        // 2) each plan a retry and the third (1) plans none. A renewal that passes in an open
        // session restores the budget.
        const int before = serverSession.renewalBudget--;
        if (before >= 2) {
          std::weak_ptr<QTokenManager> weak = self;
          self->v2TokenTimer_ = platform::Timer::scheduledTimer(kV2TokenRetryDelay, false, [weak](platform::Timer&) {
            if (auto strong = weak.lock()) strong->renewV2Token();
          });
        }
      });
}

// Sends a logout if a session is open or an earlier logout failed; otherwise it does nothing. The
// flag is cleared before the request goes out, so a renewal answer arriving meanwhile cannot
// restart the session.
void QTokenManager::logoutV2Token() {
  if (serverSession.open) {
    serverSession.open = false;
    if (v2TokenTimer_) v2TokenTimer_->invalidate();
  } else if (!serverSession.logoutFailed) {
    return;
  }
  auto self = shared_from_this();
  QDataAccessManager::sharedInstance()->logoutV2TokenWithSuccess(
      [](const auto&, const auto&, const auto&) {
        QSecurityManager::sharedInstance()->setSessionId(std::nullopt);
        serverSession.logoutBudget = kV2TokenRetryBudget;
      },
      [self](const auto&, const auto&, const auto&, const auto& body) {
        serverSession.logoutFailed = true;
        const auto record =
            QHttpResponseStatus::initFromJSON(platform::q_nilOrObjectForKey(reply::json(body), "responseStatus"));
        // Code and status must both match. This answer clears the session id as a successful
        // logout does and plans no retry; any other failure goes on to the budget below.
        if (record.code() == std::optional<std::string>("9101") && record.status() == 401) {
          auto security = QSecurityManager::sharedInstance();
          if (security->sessionId()) security->setSessionId(std::nullopt);
          return;
        }
        // Counts like the renewal but on its own budget, so failed renewals do not use up logout
        // attempts.
        const int before = serverSession.logoutBudget--;
        if (before >= 2) {
          std::weak_ptr<QTokenManager> weak = self;
          self->v2TokenLogoutTimer_ =
              platform::Timer::scheduledTimer(kV2TokenRetryDelay, false, [weak](platform::Timer&) {
                if (auto strong = weak.lock()) strong->logoutV2Token();
              });
        }
      });
}

// Stays true when renewals have run out of retries; a logout is what clears it.
bool QTokenManager::isInV2TokenSession() const { return serverSession.open; }

int QTokenManager::renewalRetryBudget() { return serverSession.renewalBudget; }
int QTokenManager::logoutRetryBudget() { return serverSession.logoutBudget; }
bool QTokenManager::logoutHasFailed() { return serverSession.logoutFailed; }

}  // namespace quor
