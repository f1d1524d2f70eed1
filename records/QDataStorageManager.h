#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor::platform {
class AuthenticationContext;
}

namespace quor {

// The seventeen keys the checkout keeps between runs of the host app.
inline constexpr const char* kQSDKInstallIsNotFresh = "QSDKInstallIsNotFresh";
inline constexpr const char* kQSDKQXOArt = "QSDKQXOArt";
inline constexpr const char* kQSDKGACD45 = "QSDKGACD45";
inline constexpr const char* kQSDKCookieBannerAcceptedDate = "QSDKCookieBannerAcceptedDate";
inline constexpr const char* kQSDKCookieBannerAcceptedVersion = "QSDKCookieBannerAcceptedVersion";
inline constexpr const char* kQSDKTouchIDFeatureAllowedItem = "TouchIDFeatureAllowedItem";
inline constexpr const char* kQSDKTouchIDFeatureDecisionMadeItem = "TouchIDFeatureDecisionMadeItem";
inline constexpr const char* kQSDKUserLoginDetails = "UserLoginDetails";
inline constexpr const char* kQSDKUserRememberedByDefault = "isUserRememberedByDefault";
inline constexpr const char* kQSDKUserLocaleString = "ZolSDKUserLocale";
inline constexpr const char* kQSDKRememberMeInteractionState = "Quor_Remember_Me_Interaction_State";
inline constexpr const char* kQSDKRememberedCardArt = "Quor_Remembered_Card_Art";
inline constexpr const char* kQSDKCrashReportingDetails = "ZolSDKCrashReporting";
inline constexpr const char* kQSDKAdParameterKeychainKey = "QuorAdTrackingParameters";
inline constexpr const char* kQSDKRefreshTokenDetails = "RefreshTokenDetails";
inline constexpr const char* kQSDKSuccessZolCheckoutdetails = "ZolSuccessChckoutDetails";
inline constexpr const char* kQSDKCookieShouldBeWiped = "QSDKCookieShouldBeWiped";

// The one store of persisted values: four keys in the keychain, the rest in user defaults,
// a memory cache in front of both. It enforces the customer's refusal of non-essential
// cookies and clears what an earlier installation of the host app left behind.
//
// Values are JSON values (texts, booleans, numbers, data as JSON binary); absent is nullopt
// (a JSON null counts as absent). Safe to call from the main thread and background queues:
// one lock keeps the cache and both back-ends in step.
//
// Writes leave the main thread: user-defaults values save themselves at the end of the run-loop
// turn (platform::UserDefaults), and so do the other keychain keys, whose reads the cache
// answers: the last value a turn gave each key is written (or deleted) at the turn's end on a
// background queue, turns in order.
//
// The refresh token ("RefreshTokenDetails") is a biometry-protected keychain item: every write
// protects it, it is never cached, and its value can be read only through an authentication
// context whose biometric evaluation has just passed (`retrieveObjectForKey(key, context)`);
// the plain read answers absent. It goes to the keychain as it is stored, and the keychain's
// write leaves the calling thread too: the next read sees it at once, and the next request waits
// until it is on disk (platform::AtomicFile::writeSoon).
class QDataStorageManager {
 public:
  using Value = nlohmann::json;

  static std::shared_ptr<QDataStorageManager> sharedInstance();

  // Keys outside the seventeen are ignored; writes of non-essential keys are ignored while
  // cookies are suppressed; storing true under "QSDKCookieShouldBeWiped" wipes the rest.
  static void storeObject(const std::optional<Value>& value, const std::string& key);
  static std::optional<Value> retrieveObjectForKey(const std::string& key);
  static std::optional<Value> retrieveObjectForKey(const std::string& key,
                                                   const platform::AuthenticationContext& context);
  // Whether a value is stored, without reading a protected one.
  static bool hasObjectForKey(const std::string& key);
  static bool isKeyBiometryProtected(const std::string& key);
  static void removeObjectForKey(const std::string& key);
  static bool cookiesSuppressed();
  static bool isFreshInstall();
  static void wipeNonEssentialCookies();
  static void wipeAllCookiesWithFreshInstall(bool freshInstall);

  const std::vector<std::string>& keychainKeys() const { return keychainKeys_; }
  const std::vector<std::string>& allCookies() const { return allCookies_; }
  const std::vector<std::string>& essentialCookies() const { return essentialCookies_; }

  QDataStorageManager();
  // The queued keychain changes are written now (tests; the reset hook, as an app that stops).
  static void writePendingChanges();

 private:
  using Entry = std::optional<Value>;  // nullopt: known to be absent

  void store(const std::optional<Value>& value, const std::string& key);
  std::optional<Value> retrieve(const std::string& key, const platform::AuthenticationContext* context = nullptr);
  void remove(const std::string& key);
  void wipeNonEssential();
  void wipeAll(bool freshInstall);
  void checkFreshInstall();

  bool ensureKeyIsValid(const std::string& key) const;
  bool isKeySecure(const std::string& key) const;
  bool isEssential(const std::string& key) const;
  bool suppressed();

  void storeInBackEnd(const std::optional<Value>& value, const std::string& key, bool inKeychain);
  // A keychain change of a cached key, for the end of the turn (caller holds mutex_).
  void queueKeychainChange(const std::string& key, std::optional<std::string> text);
  // Writes the queued keychain changes (any thread; the reset hook and the end of a turn).
  void writeKeychainChanges();
  std::optional<Value> retrieveFromBackEnd(const std::string& key, bool inKeychain,
                                           const platform::AuthenticationContext* context = nullptr);
  void removeFromBackEnd(const std::string& key, bool inKeychain);
  void handleSpecialWipeCasesForKey(const std::string& key);

  std::vector<std::string> keychainKeys_;
  std::vector<std::string> allCookies_;
  std::vector<std::string> essentialCookies_;

  std::recursive_mutex mutex_;
  std::map<std::string, Entry> cachedCookies_;
  bool freshInstallChecked_ = false;
  // The express button is refreshed once the store's lock is released, so that the button
  // manager may read the store from any thread.
  bool refreshExpressButtonPending_ = false;
  std::map<std::string, std::optional<std::string>> keychainChanges_;  // text, or none to delete
  bool keychainTurnPending_ = false;
  std::mutex keychainWriteMutex_;  // one writer at a time; taken before mutex_

  template <typename F>
  static auto locked(F&& f);
  void runPendingCallouts();
};

}  // namespace quor
