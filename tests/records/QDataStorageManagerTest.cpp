#include <atomic>
#include <mutex>
#include <thread>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Keychain.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "records/QDataStorageManager.h"
#include "records/QKeychainWrapper.h"
#include "services/analytics/QGATracking.h"
#include "tests/support/BiometricContext.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

using platform::AtomicFile;
using platform::Keychain;
using platform::KeychainStatus;
using platform::UserDefaults;
using Json = nlohmann::json;
using Store = QDataStorageManager;

class QDataStorageManagerTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    platform::AppFolders::setBundleIdentifier("com.example.merchant");
  }
  void TearDown() override {
    AtomicFile::setBeforeRenameHookForTests(nullptr);
    QuorTest::TearDown();
  }

  // A new run of the host app: every in-memory state goes, the files stay.
  void restart() {
    AtomicFile::setBeforeRenameHookForTests(nullptr);
    platform::resetAllForTests();
    platform::AppFolders::setBundleIdentifier("com.example.merchant");
  }

  // Read as the customer's touch would let it be read (protected items need a passed evaluation).
  std::optional<std::string> keychainItem(const std::string& key) {
    std::string data;
    const auto context = testing::passedBiometricContext();
    if (Keychain::copyItem("com.example.merchant", key, data, &context) != KeychainStatus::Success) {
      return std::nullopt;
    }
    return data;
  }
  static std::optional<Json> refreshToken() {
    return Store::retrieveObjectForKey(kQSDKRefreshTokenDetails, testing::passedBiometricContext());
  }

  // Counts completed file writes (user defaults and keychain alike).
  // The writes `f` makes, the defaults' save at the end of the turn included.
  int countWrites(const std::function<void()>& f) {
    std::atomic<int> writes = 0;
    AtomicFile::setBeforeRenameHookForTests([&writes](const std::filesystem::path&) {
      ++writes;
      return true;
    });
    f();
    endTurn();
    AtomicFile::setBeforeRenameHookForTests(nullptr);
    return writes;
  }

  // The main run loop's turn ends and the defaults' save it asked for is on disk.
  static void endTurn() {
    platform::RunLoop::main().drain();
    platform::DispatchQueue::global().waitUntilIdle();
  }

  // One value for each of the seventeen keys.
  static std::vector<std::pair<std::string, Json>> allValues() {
    return {{kQSDKQXOArt, platform::jsonData(std::string("\x89PNG", 4))},
            {kQSDKGACD45, "visit-1"},
            {kQSDKCookieBannerAcceptedDate, "01-January-2026"},
            {kQSDKCookieBannerAcceptedVersion, "1"},
            {kQSDKTouchIDFeatureAllowedItem, "UserAllowsTouchID"},
            {kQSDKTouchIDFeatureDecisionMadeItem, "UserDecidedOnTouchIDFeature"},
            {kQSDKUserLoginDetails, "ann@example.com"},
            {kQSDKUserRememberedByDefault, "userOptedForRememberMe"},
            {kQSDKUserLocaleString, "fr-CA"},
            {kQSDKRememberMeInteractionState, true},
            {kQSDKRememberedCardArt, platform::jsonData("art")},
            {kQSDKCrashReportingDetails, "crashed"},
            {kQSDKAdParameterKeychainKey, "{\"a\":1}"},
            {kQSDKRefreshTokenDetails, "refresh-token"},
            {kQSDKSuccessZolCheckoutdetails, "YES"}};
  }
};

TEST_F(QDataStorageManagerTest, FirstUseAfterReinstallWipesLeftovers) {
  ASSERT_EQ(Keychain::addItem("com.example.merchant", kQSDKRefreshTokenDetails, "old-token"), KeychainStatus::Success);
  UserDefaults::standard().setObject("en-GB", kQSDKUserLocaleString);
  UserDefaults::standard().synchronize();
  restart();

  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKInstallIsNotFresh), Json(true));
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKCookieShouldBeWiped), Json(false));
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKRefreshTokenDetails));
  EXPECT_FALSE(keychainItem(kQSDKRefreshTokenDetails));
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKUserLocaleString));
  EXPECT_FALSE(Store::isFreshInstall());
  EXPECT_FALSE(Store::cookiesSuppressed());

  // Later runs are not fresh: what they store survives.
  Store::storeObject(Json("new-token"), kQSDKRefreshTokenDetails);
  restart();
  EXPECT_EQ(refreshToken(), Json("new-token"));
}

TEST_F(QDataStorageManagerTest, RefusingCookiesKeepsOnlyTheEssentialFive) {
  for (const auto& [key, value] : allValues()) Store::storeObject(value, key);
  Store::storeObject(Json(true), kQSDKCookieShouldBeWiped);

  EXPECT_TRUE(Store::cookiesSuppressed());
  EXPECT_TRUE(QGATracking::sharedInstance()->drop_nonessential_cookies());
  restart();  // read the back-ends, not the cache
  const std::vector<std::string> essential{kQSDKInstallIsNotFresh, kQSDKCookieShouldBeWiped, kQSDKCrashReportingDetails,
                                           kQSDKUserRememberedByDefault, kQSDKRememberMeInteractionState};
  int removed = 0;
  for (const auto& key : Store::sharedInstance()->allCookies()) {
    const bool isEssential = std::find(essential.begin(), essential.end(), key) != essential.end();
    EXPECT_EQ(Store::retrieveObjectForKey(key).has_value(), isEssential) << key;
    removed += isEssential ? 0 : 1;
  }
  EXPECT_EQ(removed, 12);
  EXPECT_FALSE(keychainItem(kQSDKUserLoginDetails));
  EXPECT_FALSE(keychainItem(kQSDKRefreshTokenDetails));
  EXPECT_EQ(keychainItem(kQSDKCrashReportingDetails), "crashed");

  // While refused, non-essential writes are ignored and essential ones work.
  Store::storeObject(Json("visit-2"), kQSDKGACD45);
  Store::storeObject(Json("userDeclinedRememberMe"), kQSDKUserRememberedByDefault);
  restart();
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKGACD45));
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKUserRememberedByDefault), Json("userDeclinedRememberMe"));

  // Accepting again lets them through.
  Store::storeObject(Json(false), kQSDKCookieShouldBeWiped);
  Store::storeObject(Json("visit-3"), kQSDKGACD45);
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKGACD45), Json("visit-3"));
}

TEST_F(QDataStorageManagerTest, WritesOnlyWhatChangedAndOnlyKnownKeys) {
  Store::retrieveObjectForKey(kQSDKGACD45);  // the first use's own writes happen here
  EXPECT_EQ(countWrites([] { Store::storeObject(Json("v"), kQSDKGACD45); }), 1);
  EXPECT_EQ(countWrites([] { Store::storeObject(Json("v"), kQSDKGACD45); }), 0);
  EXPECT_EQ(countWrites([] { Store::storeObject(Json("t"), kQSDKUserLoginDetails); }), 1);
  EXPECT_EQ(countWrites([] { Store::storeObject(Json("t"), kQSDKUserLoginDetails); }), 0);

  EXPECT_EQ(countWrites([] { Store::storeObject(Json("x"), "SomethingElse"); }), 0);
  EXPECT_FALSE(Store::retrieveObjectForKey("SomethingElse"));
  EXPECT_FALSE(UserDefaults::standard().objectForKey("SomethingElse"));
}

TEST_F(QDataStorageManagerTest, KeychainWritesOfCachedKeysLeaveTheMainThreadOncePerTurn) {
  Store::retrieveObjectForKey(kQSDKUserLoginDetails);  // the first use's own writes happen here
  endTurn();
  std::mutex mutex;
  std::vector<bool> writesOnMainThread;
  AtomicFile::setBeforeRenameHookForTests([&](const std::filesystem::path&) {
    std::lock_guard lock(mutex);
    writesOnMainThread.push_back(platform::isMainThread());
    return true;
  });
  // As the sign-in screen does with the remembered name: forgotten and stored again in one turn.
  Store::removeObjectForKey(kQSDKUserLoginDetails);
  Store::storeObject(Json("ann@example.com"), kQSDKUserLoginDetails);
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKUserLoginDetails), Json("ann@example.com")) << "readable at once";
  EXPECT_TRUE(writesOnMainThread.empty());
  endTurn();
  ASSERT_EQ(writesOnMainThread.size(), 1u);
  EXPECT_FALSE(writesOnMainThread[0]);
  EXPECT_EQ(keychainItem(kQSDKUserLoginDetails), "ann@example.com");

  Store::removeObjectForKey(kQSDKUserLoginDetails);
  Store::storeObject(Json("ann@example.com"), kQSDKUserLoginDetails);
  endTurn();
  EXPECT_EQ(writesOnMainThread.size(), 1u) << "the keychain holds that text already";
  AtomicFile::setBeforeRenameHookForTests(nullptr);
}

TEST_F(QDataStorageManagerTest, KeychainKeysHoldOneItemWithTheLatestText) {
  Store::storeObject(Json("first"), kQSDKRefreshTokenDetails);
  Store::storeObject(Json("second"), kQSDKRefreshTokenDetails);
  EXPECT_EQ(keychainItem(kQSDKRefreshTokenDetails), "second");
  EXPECT_FALSE(UserDefaults::standard().objectForKey(kQSDKRefreshTokenDetails));
  // Never in the defaults file either.
  EXPECT_EQ(AtomicFile::read(UserDefaults::filePath()).value_or("").find("second"), std::string::npos);

  // Without a bundle identifier the framework's own service is used.
  platform::AppFolders::setBundleIdentifier(std::nullopt);
  QKeychainWrapper::replaceValue("x", kQSDKUserLoginDetails);
  std::string data;
  EXPECT_EQ(Keychain::copyItem(kQKeychainFallbackService, kQSDKUserLoginDetails, data), KeychainStatus::Success);
}

TEST_F(QDataStorageManagerTest, TheRefreshTokenIsReadableOnlyThroughAPassedBiometricEvaluation) {
  Store::storeObject(Json("rt-secret"), kQSDKRefreshTokenDetails);
  EXPECT_EQ(Keychain::accessControlOfItem("com.example.merchant", kQSDKRefreshTokenDetails),
            platform::KeychainAccessControl::BiometryCurrentSet);
  EXPECT_TRUE(Store::hasObjectForKey(kQSDKRefreshTokenDetails));
  // No cache, no plain read, no read through a context that did not pass.
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKRefreshTokenDetails));
  platform::AuthenticationContext untried;
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKRefreshTokenDetails, untried));
  std::string data;
  EXPECT_EQ(Keychain::copyItem("com.example.merchant", kQSDKRefreshTokenDetails, data), KeychainStatus::AuthFailed);

  // A passed evaluation opens it once.
  const auto context = testing::passedBiometricContext();
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKRefreshTokenDetails, context), Json("rt-secret"));
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKRefreshTokenDetails, context));

  // A plain item written over the token's name by another path is protected again by the store.
  ASSERT_EQ(Keychain::updateItem("com.example.merchant", kQSDKRefreshTokenDetails, "x",
                                 platform::KeychainAccessControl::None),
            KeychainStatus::Success);
  Store::storeObject(Json("rt-2"), kQSDKRefreshTokenDetails);
  EXPECT_EQ(Keychain::accessControlOfItem("com.example.merchant", kQSDKRefreshTokenDetails),
            platform::KeychainAccessControl::BiometryCurrentSet);
  Store::removeObjectForKey(kQSDKRefreshTokenDetails);
  EXPECT_FALSE(Store::hasObjectForKey(kQSDKRefreshTokenDetails));
}

TEST_F(QDataStorageManagerTest, RemovedKeyReadsAbsentFromTheCache) {
  Store::storeObject(Json("fr-CA"), kQSDKUserLocaleString);
  Store::removeObjectForKey(kQSDKUserLocaleString);
  UserDefaults::standard().setObject("es-ES", kQSDKUserLocaleString);  // behind the store's back
  EXPECT_FALSE(Store::retrieveObjectForKey(kQSDKUserLocaleString));
}

TEST_F(QDataStorageManagerTest, InterruptedWriteLeavesEveryStoredValueReadable) {
  Store::storeObject(Json("visit-1"), kQSDKGACD45);
  Store::storeObject(Json("token-1"), kQSDKRefreshTokenDetails);

  endTurn();

  // Each of the next writes is cut off right before it lands, as a crash there would.
  AtomicFile::setBeforeRenameHookForTests([](const std::filesystem::path&) { return false; });
  Store::storeObject(Json("visit-2"), kQSDKGACD45);
  Store::storeObject(Json("token-2"), kQSDKRefreshTokenDetails);
  endTurn();
  // What a crash now would leave: the old files, whole.
  const std::string onDisk = AtomicFile::read(UserDefaults::filePath()).value_or("");
  EXPECT_NE(onDisk.find("visit-1"), std::string::npos);
  EXPECT_EQ(onDisk.find("visit-2"), std::string::npos);
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKGACD45), Json("visit-2"));
  restart();

  // The unsaved value was still in memory and went out with the closing save.
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKGACD45), Json("visit-2"));
  EXPECT_EQ(refreshToken(), Json("token-1"));
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKInstallIsNotFresh), Json(true));
  // The interrupted writes left no temporary file behind once the new run started.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(appHome)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(QDataStorageManagerTest, DamagedDefaultsFileIsNotAFreshInstallation) {
  Store::storeObject(Json("token-1"), kQSDKRefreshTokenDetails);
  Store::storeObject(Json("ann@example.com"), kQSDKUserLoginDetails);
  endTurn();
  // Cut short from outside between two runs.
  const auto file = UserDefaults::filePath();
  const std::string whole = *AtomicFile::read(file);
  std::filesystem::resize_file(file, whole.size() / 2);
  restart();

  EXPECT_EQ(refreshToken(), Json("token-1"));
  EXPECT_EQ(keychainItem(kQSDKRefreshTokenDetails), "token-1");
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKUserLoginDetails), Json("ann@example.com"));
  EXPECT_FALSE(Store::isFreshInstall());
  // The damaged file is kept aside (by the save of the mark), and the next run is not fresh either.
  endTurn();
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
  restart();
  EXPECT_EQ(refreshToken(), Json("token-1"));
}

TEST_F(QDataStorageManagerTest, MainThreadAndBackgroundQueueStayConsistent) {
  Store::retrieveObjectForKey(kQSDKQXOArt);
  for (int i = 0; i < 50; ++i) {
    platform::DispatchQueue::global().async([i] {
      Store::storeObject(platform::jsonData("art-" + std::to_string(i)), kQSDKQXOArt);
      Store::storeObject(platform::jsonData("card-" + std::to_string(i)), kQSDKRememberedCardArt);
    });
    Store::storeObject(Json("visit-" + std::to_string(i)), kQSDKGACD45);
    Store::storeObject(Json("token-" + std::to_string(i)), kQSDKRefreshTokenDetails);
  }
  platform::DispatchQueue::global().waitUntilIdle();
  const auto art = Store::retrieveObjectForKey(kQSDKQXOArt);
  const auto card = Store::retrieveObjectForKey(kQSDKRememberedCardArt);
  restart();
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKQXOArt), art);
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKRememberedCardArt), card);
  EXPECT_EQ(Store::retrieveObjectForKey(kQSDKGACD45), Json("visit-49"));
  EXPECT_EQ(refreshToken(), Json("token-49"));
}

}  // namespace
}  // namespace quor
