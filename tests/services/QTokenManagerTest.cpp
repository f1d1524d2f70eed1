#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/base/AtomicFile.h"
#include "platform/base/Keychain.h"
#include "platform/base/UserDefaults.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "records/QKeychainWrapper.h"
#include "services/QARMSessionManager.h"
#include "services/QSecurityManager.h"
#include "services/QSignInManager.h"
#include "services/QTokenManager.h"
#include "tests/support/BiometricContext.h"
#include "tests/support/SandboxFixture.h"

namespace quor {
namespace {

using nlohmann::json;

constexpr const char* kTokenRenewalPath = "/apps/qxo-mobile/oauth2/token/renewal";
constexpr const char* kSessionRenewalPath = "/consumer-api/v1/renewal";
constexpr const char* kLogoutPath = "/consumer-api/v2/logout";

class QTokenManagerTest : public testing::SandboxFixture {
 protected:
  void SetUp() override {
    SandboxFixture::SetUp();
    QDataModel::sharedInstance()->setQuorServer(2);
    tokens = QTokenManager::sharedInstance();
  }

  // Waits until `path` has seen `count` requests (and `handled`, when given, holds).
  void awaitRequests(const char* path, std::size_t count, const std::function<bool()>& handled = nullptr) {
    ASSERT_TRUE(waitFor([&] { return sandbox->requestsTo(path).size() >= count && (!handled || handled()); }));
    EXPECT_EQ(sandbox->requestsTo(path).size(), count);
  }

  // The fire time of a timer, from now.
  double dueIn(const std::shared_ptr<platform::Timer>& timer) const {
    return timer && timer->isValid() ? timer->fireDate() - now() : -1;
  }

  std::shared_ptr<QTokenManager> tokens;
};

TEST_F(QTokenManagerTest, TokenReplyFillsTheBagAndKeepsAbsentValues) {
  QSecurityManager::sharedInstance()->setSessionId("q-1");
  QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(true);
  tokens->readFromJSONDictionary(json::parse(R"({"access_token": "at-1", "expires_in": "900", "scope": "s",
      "token_type": "Bearer", "refresh_token": "rt-1", "deviceID": "dev-1"})"));
  EXPECT_EQ(tokens->accessToken(), "at-1");
  EXPECT_EQ(tokens->deviceId(), "dev-1");
  EXPECT_EQ(tokens->fetchRefreshToken(testing::passedBiometricContext()), "rt-1");
  EXPECT_EQ(QSecurityManager::sharedInstance()->sessionId(), std::nullopt);

  // A reply without access token keeps the old one and still drops a server session token.
  QSecurityManager::sharedInstance()->setSessionId("q-2");
  tokens->readFromJSONDictionary(json::parse(R"({"scope": null, "token_type": "Other"})"));
  EXPECT_EQ(tokens->accessToken(), "at-1");
  EXPECT_EQ(tokens->scope(), "s");
  EXPECT_EQ(tokens->tokenType(), "Other");
  EXPECT_EQ(tokens->accessTokenExpirationTime(), json("900"));
  EXPECT_EQ(QSecurityManager::sharedInstance()->sessionId(), std::nullopt);

  // The refresh token is a keychain item, never a user default.
  const auto context = testing::passedBiometricContext();
  EXPECT_EQ(QKeychainWrapper::getValueForKey(kQSDKRefreshTokenDetails, &context), "rt-1");
  EXPECT_EQ(platform::UserDefaults::standard().objectForKey(kQSDKRefreshTokenDetails), std::nullopt);
  tokens->deleteRefreshToken();
  EXPECT_FALSE(tokens->hasRefreshToken());
  EXPECT_EQ(tokens->refreshToken(), std::nullopt);
  tokens->storeRefreshToken(std::string(""));
  EXPECT_FALSE(tokens->hasRefreshToken());
}

// A refresh token kept for fingerprint sign-in is written off the main thread, and on disk before
// the service is asked anything more: the next request waits for it.
TEST_F(QTokenManagerTest, AKeptRefreshTokenIsOnDiskBeforeTheNextRequestLeaves) {
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  platform::AtomicFile::setBeforeRenameHookForTests([&](const std::filesystem::path& tmp) {
    if (tmp.filename().string().find("keychain") == std::string::npos) return true;
    std::unique_lock lock(gate);
    opened.wait(lock, [&] { return open; });  // the disk is slow today
    return true;
  });
  QSignInManager::sharedInstance()->setTouchIDFeatureAllowedFlag(true);
  tokens->readFromJSONDictionary(json{{"access_token", "at-1"}, {"expires_in", 900}, {"refresh_token", "rt-1"}});
  EXPECT_TRUE(tokens->hasRefreshToken());  // seen at once
  tokens->refreshAccessToken();
  // A request that carries nothing of the session is not held back; once it has arrived, the
  // renewal asked for before it would have too.
  QARMSessionManager::sharedInstance()->openConnectionToBackend();
  ASSERT_TRUE(waitFor([&] { return !sandbox->connectionWarmUpPorts().empty(); }));
  drain();
  EXPECT_TRUE(sandbox->requestsTo(kTokenRenewalPath).empty());
  {
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
  awaitRequests(kTokenRenewalPath, 1);
  EXPECT_TRUE(std::filesystem::exists(platform::Keychain::filePath()));
}

TEST_F(QTokenManagerTest, OneAccessTokenRenewalPerArmedTimer) {
  tokens->readFromJSONDictionary(json{{"access_token", "at-unknown"}, {"expires_in", 900}});
  drain();
  EXPECT_NEAR(dueIn(tokens->sessionTimer()), 785, 1e-6);
  sandbox->answerNext(kTokenRenewalPath, 500, "{}");
  advance(785);
  awaitRequests(kTokenRenewalPath, 1);
  EXPECT_EQ(tokens->refreshAccessTokenAttemptsCountDown(), 0u);
  advance(2000);  // a failed renewal is not retried; the token is left to expire
  drain();
  EXPECT_EQ(sandbox->requestsTo(kTokenRenewalPath).size(), 1u);

  // selfDestruct stops an armed timer but keeps the bag.
  tokens->readFromJSONDictionary(json{{"expires_in", 900}});
  drain();
  QTokenManager::selfDestruct();
  advance(2000);
  EXPECT_EQ(sandbox->requestsTo(kTokenRenewalPath).size(), 1u);
  EXPECT_EQ(tokens->accessToken(), "at-unknown");
}

// A renewal answer without "expires_in" must not arm a renewal that fires at once, forever.
TEST_F(QTokenManagerTest, RenewalAnswerWithoutLifetimeIsNotRearmedAtOnce) {
  sandbox->answerNext(kTokenRenewalPath, 200, R"({"access_token": "at-2"})");
  sandbox->answerNext(kTokenRenewalPath, 200, R"({"access_token": "at-3"})");
  tokens->readFromJSONDictionary(json{{"access_token", "at-1"}});  // no lifetime: renews at once
  drain();
  advance(0.01);
  awaitRequests(kTokenRenewalPath, 1, [&] { return tokens->accessToken() == "at-2"; });
  advance(3600);
  drain();
  EXPECT_EQ(sandbox->requestsTo(kTokenRenewalPath).size(), 1u);
  EXPECT_EQ(tokens->sessionTimer(), nullptr);
}

TEST_F(QTokenManagerTest, ServerSessionLength) {
  struct Case {
    std::int64_t recorded;
    std::int64_t argument;
    double renewalIn;
    std::int64_t recordedAfter;
  };
  const Case cases[] = {
      {-1, -1, 360, 480}, {600, -1, 480, 600}, {15, -1, 360, 480}, {480, 900, 780, 480}, {-1, 900, 780, 900},
  };
  for (const auto& c : cases) {
    tokens->setV2TokenExpireTime(c.recorded);
    tokens->startV2TokenSession(c.argument);
    EXPECT_NEAR(dueIn(tokens->v2TokenTimer()), c.renewalIn, 1e-6) << c.recorded << " " << c.argument;
    EXPECT_EQ(tokens->v2TokenExpireTime(), c.recordedAfter);
    EXPECT_TRUE(tokens->isInV2TokenSession());
  }
}

TEST_F(QTokenManagerTest, FiveFailedSessionRenewalsOneSecondApartThenNone) {
  for (int i = 0; i < 6; ++i) sandbox->answerNext(kSessionRenewalPath, 500, "{}");
  tokens->startV2TokenSession(-1);
  advance(360);
  for (int attempt = 1; attempt <= 5; ++attempt) {
    awaitRequests(kSessionRenewalPath, attempt, [&] { return QTokenManager::renewalRetryBudget() == 5 - attempt; });
    if (attempt < 5) {
      EXPECT_NEAR(dueIn(tokens->v2TokenTimer()), 1.0, 1e-6);
      advance(1.0);
    }
  }
  advance(600);
  drain();
  EXPECT_EQ(sandbox->requestsTo(kSessionRenewalPath).size(), 5u);
}

TEST_F(QTokenManagerTest, SuccessfulSessionRenewalSchedulesTheNext) {
  QSecurityManager::sharedInstance()->setSessionId("qt-live");
  tokens->startV2TokenSession(-1);
  advance(360);
  awaitRequests(kSessionRenewalPath, 1, [&] { return dueIn(tokens->v2TokenTimer()) > 359; });
  EXPECT_NEAR(dueIn(tokens->v2TokenTimer()), 360, 1e-6);
  EXPECT_EQ(sandbox->requestsTo(kSessionRenewalPath)[0].header("q-token"), "qt-live");
}

TEST_F(QTokenManagerTest, LogoutRetriesAndTheServerSaysTheSessionIsOver) {
  // Nothing open and no failed logout: nothing is sent.
  tokens->logoutV2Token();
  drain();
  EXPECT_TRUE(sandbox->requestsTo(kLogoutPath).empty());

  // A logout answered 401 with "9101" is not retried, and the token is dropped.
  QSecurityManager::sharedInstance()->setSessionId("qt-gone");
  sandbox->answerNext(kLogoutPath, 401, R"({"responseStatus": {"code": "9101", "status": 401}})");
  tokens->startV2TokenSession(-1);
  tokens->logoutV2Token();
  EXPECT_FALSE(tokens->isInV2TokenSession());
  awaitRequests(kLogoutPath, 1, [] { return QTokenManager::logoutHasFailed(); });
  advance(10);
  EXPECT_EQ(sandbox->requestsTo(kLogoutPath).size(), 1u);
  EXPECT_EQ(QSecurityManager::sharedInstance()->sessionId(), std::nullopt);
  EXPECT_EQ(QTokenManager::logoutRetryBudget(), 5);
  advance(400);  // the pending renewal went with the session
  EXPECT_TRUE(sandbox->requestsTo(kSessionRenewalPath).empty());

  // Other failures are retried one second apart, five attempts in all; after a failed logout
  // every later call sends one.
  for (int i = 0; i < 5; ++i) sandbox->answerNext(kLogoutPath, 500, "{}");
  tokens->logoutV2Token();
  for (int attempt = 1; attempt <= 5; ++attempt) {
    awaitRequests(kLogoutPath, 1 + attempt, [&] { return QTokenManager::logoutRetryBudget() == 5 - attempt; });
    advance(1.0);
  }
  advance(10);
  EXPECT_EQ(sandbox->requestsTo(kLogoutPath).size(), 6u);

  // A success restores the budget; a new session cancels a pending logout retry.
  sandbox->answerNext(kLogoutPath, 200, "{}");
  tokens->logoutV2Token();
  awaitRequests(kLogoutPath, 7, [] { return QTokenManager::logoutRetryBudget() == 5; });
  sandbox->answerNext(kLogoutPath, 500, "{}");
  tokens->logoutV2Token();
  awaitRequests(kLogoutPath, 8, [&] { return dueIn(tokens->v2TokenLogoutTimer()) > 0; });
  tokens->startV2TokenSession(-1);
  advance(5);
  EXPECT_EQ(sandbox->requestsTo(kLogoutPath).size(), 8u);
}

// The re-authentication's snapshot: restored once, discarded by a passed re-authorisation, and
// never carried past the checkout's end.
TEST_F(QTokenManagerTest, AccessTokenSnapshotRestoresDiscardsAndEndsWithTheCheckout) {
  tokens->setAccessToken(std::string("at-before"));
  tokens->saveAccessTokenSnapshot();
  tokens->setAccessToken(std::string("at-reauth"));
  tokens->restoreAccessTokenSnapshot();
  EXPECT_EQ(tokens->accessToken(), "at-before");
  EXPECT_FALSE(tokens->hasAccessTokenSnapshot());
  tokens->setAccessToken(std::string("at-later"));
  tokens->restoreAccessTokenSnapshot();  // nothing kept: nothing changes
  EXPECT_EQ(tokens->accessToken(), "at-later");

  // A snapshot of no token brings the absence back.
  tokens->setAccessToken(std::nullopt);
  tokens->saveAccessTokenSnapshot();
  tokens->setAccessToken(std::string("at-reauth"));
  tokens->restoreAccessTokenSnapshot();
  EXPECT_EQ(tokens->accessToken(), std::nullopt);

  tokens->setAccessToken(std::string("at-before"));
  tokens->saveAccessTokenSnapshot();
  tokens->setAccessToken(std::string("at-passed"));
  tokens->discardAccessTokenSnapshot();
  tokens->restoreAccessTokenSnapshot();
  EXPECT_EQ(tokens->accessToken(), "at-passed");

  tokens->saveAccessTokenSnapshot();
  QTokenManager::selfDestruct();
  EXPECT_FALSE(tokens->hasAccessTokenSnapshot());
}

}  // namespace
}  // namespace quor
