/*
 * Persists the checkout's values between runs behind one memory cache, with the keychain and user
 * defaults as back-ends. The public static calls go through locked(), which takes the shared
 * instance's lock and hands over to the private store, retrieve or remove. Each of these runs the
 * fresh-installation check first and then drops keys that are not on the list. The back-end
 * methods choose where a value lives: changes of cached keychain keys gather in a queue until the
 * end of the run-loop turn, while the biometry-protected key goes straight to the keychain. Work
 * that must not run under the lock is flagged and done after its release.
 */
#include "records/QDataStorageManager.h"

#include <algorithm>

#include "platform/base/AppFolders.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Singleton.h"
#include "platform/base/UserDefaults.h"
#include "records/QCheckoutButtonPictures.h"
#include "records/QKeychainWrapper.h"
#include "records/QRecordServices.h"
#include "records/QSessionController.h"

namespace quor {

namespace {
// A fresh instance also forgets its cache and runs the fresh-installation check again.
platform::SingletonSlot<QDataStorageManager>& dataStorageManagerSlot() {
  // As a stopping app: the queued keychain changes are written before the instance goes. Resets
  // run newest first, so the app's bundle information (the keychain service) registers its own
  // before this one and is still there when they are written.
  [[maybe_unused]] static const bool bundleInfoFirst = (platform::AppFolders::bundleIdentifier(), true);
  static platform::SingletonSlot<QDataStorageManager> slot(
      "QDataStorageManager", [](platform::SingletonSlot<QDataStorageManager>& s) {
        // Without a current instance nothing can be queued, so the write is skipped. It has to
        // come before reset(), because the queue lives in the instance.
        if (s.current()) QDataStorageManager::writePendingChanges();
        s.reset();
      });
  return slot;
}

bool storedKeyContains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Folds a JSON null into nullopt, so that storing null deletes the key and the cache has one form
// of absent to compare.
std::optional<nlohmann::json> present(const std::optional<nlohmann::json>& v) {
  if (!v || v->is_null()) return std::nullopt;
  return v;
}

// What a stored flag means, read the way the platform reads a flag from any value.
bool readsTrue(const std::optional<nlohmann::json>& v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  // The first character after the blanks decides: " yes" and "1" read as true, "no", "0" and an
  // all-blank text as false.
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    const auto i = s.find_first_not_of(" \t\n");
    if (i == std::string::npos) return false;
    const char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  // JSON null, arrays, objects and binary data count as false.
  return false;
}

// Keychain items hold text: a value's text form.
std::string textForm(const nlohmann::json& v) {
  // The type is lost on the way: true becomes "1" and the number 5 becomes "5". A later read from
  // the keychain gives back that text, while the cache still answers with the original JSON value.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (auto bytes = platform::jsonDataBytes(v)) return *bytes;
  return v.dump();
}
}  // namespace

// The keychain and essential lists must stay subsets of allCookies_: a key missing there is
// ignored by store, retrieve and remove and skipped by both wipes. The lists are independent of
// each other; the crash-reporting key, for instance, is in the keychain and also survives the wipe
// of non-essential keys.
QDataStorageManager::QDataStorageManager()
    : keychainKeys_{kQSDKRefreshTokenDetails, kQSDKCrashReportingDetails, kQSDKUserLoginDetails,
                    kQSDKSuccessZolCheckoutdetails},
      allCookies_{kQSDKInstallIsNotFresh,
                  kQSDKQXOArt,
                  kQSDKGACD45,
                  kQSDKCookieBannerAcceptedDate,
                  kQSDKCookieBannerAcceptedVersion,
                  kQSDKTouchIDFeatureAllowedItem,
                  kQSDKTouchIDFeatureDecisionMadeItem,
                  kQSDKUserLoginDetails,
                  kQSDKUserRememberedByDefault,
                  kQSDKUserLocaleString,
                  kQSDKRememberMeInteractionState,
                  kQSDKRememberedCardArt,
                  kQSDKCrashReportingDetails,
                  kQSDKAdParameterKeychainKey,
                  kQSDKRefreshTokenDetails,
                  kQSDKSuccessZolCheckoutdetails,
                  kQSDKCookieShouldBeWiped},
      essentialCookies_{kQSDKInstallIsNotFresh, kQSDKCookieShouldBeWiped, kQSDKCrashReportingDetails,
                        kQSDKUserRememberedByDefault, kQSDKRememberMeInteractionState} {}

std::shared_ptr<QDataStorageManager> QDataStorageManager::sharedInstance() {
  return dataStorageManagerSlot().get([] { return std::make_shared<QDataStorageManager>(); });
}

// Runs f under the instance's lock. The order of the locals matters: they are destroyed in
// reverse, so the lock is released first, then After runs the pending callouts, and self goes
// last, keeping the instance alive throughout. The mutex is recursive because store, the wipes and
// the fresh-installation check call one another.
template <typename F>
auto QDataStorageManager::locked(F&& f) {
  auto self = sharedInstance();
  struct After {
    QDataStorageManager* m;
    ~After() { m->runPendingCallouts(); }
  } after{self.get()};
  std::lock_guard<std::recursive_mutex> lock(self->mutex_);
  return f(*self);
}

void QDataStorageManager::storeObject(const std::optional<Value>& value, const std::string& key) {
  locked([&](QDataStorageManager& m) { m.store(value, key); });
}

std::optional<QDataStorageManager::Value> QDataStorageManager::retrieveObjectForKey(const std::string& key) {
  return locked([&](QDataStorageManager& m) { return m.retrieve(key); });
}

std::optional<QDataStorageManager::Value> QDataStorageManager::retrieveObjectForKey(
    const std::string& key, const platform::AuthenticationContext& context) {
  return locked([&](QDataStorageManager& m) { return m.retrieve(key, &context); });
}

bool QDataStorageManager::hasObjectForKey(const std::string& key) {
  return locked([&](QDataStorageManager& m) {
    if (!isKeyBiometryProtected(key)) return m.retrieve(key).has_value();
    // This path does not pass through retrieve, so it runs the check itself; otherwise an item
    // left by an earlier installation could be reported as stored.
    m.checkFreshInstall();
    return QKeychainWrapper::hasValueForKey(key);
  });
}

bool QDataStorageManager::isKeyBiometryProtected(const std::string& key) { return key == kQSDKRefreshTokenDetails; }

void QDataStorageManager::removeObjectForKey(const std::string& key) {
  locked([&](QDataStorageManager& m) { m.remove(key); });
}

bool QDataStorageManager::cookiesSuppressed() {
  return locked([](QDataStorageManager& m) { return m.suppressed(); });
}

bool QDataStorageManager::isFreshInstall() {
  return locked([](QDataStorageManager& m) { return !m.retrieve(kQSDKInstallIsNotFresh).has_value(); });
}

void QDataStorageManager::wipeNonEssentialCookies() {
  locked([](QDataStorageManager& m) { m.wipeNonEssential(); });
}

void QDataStorageManager::wipeAllCookiesWithFreshInstall(bool freshInstall) {
  locked([&](QDataStorageManager& m) { m.wipeAll(freshInstall); });
}

bool QDataStorageManager::ensureKeyIsValid(const std::string& key) const { return storedKeyContains(allCookies_, key); }
bool QDataStorageManager::isKeySecure(const std::string& key) const { return storedKeyContains(keychainKeys_, key); }
bool QDataStorageManager::isEssential(const std::string& key) const {
  return storedKeyContains(essentialCookies_, key);
}

// An absent flag reads as false, so cookies are allowed until a true value is stored. The flag is
// an essential key and therefore survives the wipe it triggers.
bool QDataStorageManager::suppressed() { return readsTrue(retrieve(kQSDKCookieShouldBeWiped)); }

void QDataStorageManager::checkFreshInstall() {
  if (freshInstallChecked_) return;
  // Marked first: the wipe below goes through the store itself.
  freshInstallChecked_ = true;
  // The mark lives in user defaults, which go with the app, while keychain items can outlive it. A
  // missing mark therefore means that keychain leftovers must be cleared. Any stored value counts
  // as a mark, even false.
  const bool marked = retrieve(kQSDKInstallIsNotFresh).has_value();
  if (!marked && platform::UserDefaults::standard().foundDamagedFile()) {
    // The defaults were damaged from outside, not freshly installed: the keychain (refresh
    // token, remembered user) stays, and the mark is written again.
    store(Value(true), kQSDKInstallIsNotFresh);
    return;
  }
  wipeAll(!marked);
}

void QDataStorageManager::wipeAll(bool freshInstall) {
  if (!freshInstall) return;
  for (const auto& key : allCookies_) {
    remove(key);
    handleSpecialWipeCasesForKey(key);
  }
  // The loop has removed these two keys as well, so they are written again afterwards. Without the
  // mark the next start would wipe everything once more.
  store(Value(false), kQSDKCookieShouldBeWiped);
  store(Value(true), kQSDKInstallIsNotFresh);
}

void QDataStorageManager::wipeNonEssential() {
  for (const auto& key : allCookies_) {
    if (isEssential(key)) continue;
    remove(key);
    handleSpecialWipeCasesForKey(key);
  }
  QRecordServices::dropNonEssentialAnalyticsCookies();
}

void QDataStorageManager::handleSpecialWipeCasesForKey(const std::string& key) {
  if (key != kQSDKRememberedCardArt) return;
  const auto bundleId = platform::AppFolders::bundleIdentifier();
  // Only flagged here, since the caller holds the lock; runPendingCallouts does the refresh.
  if (bundleId && QSessionController::existingInstance()) refreshExpressButtonPending_ = true;
}

void QDataStorageManager::runPendingCallouts() {
  bool refresh = false;
  {
    // The flag is taken and cleared in one step under the lock, so one request leads to one
    // refresh even when several threads finish their calls together.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::swap(refresh, refreshExpressButtonPending_);
  }
  if (refresh) QCheckoutButtonPictures::updateExpressCheckoutButton();
}

void QDataStorageManager::store(const std::optional<Value>& rawValue, const std::string& key) {
  checkFreshInstall();
  if (!ensureKeyIsValid(key)) return;
  const auto value = present(rawValue);
  if (key == kQSDKCookieShouldBeWiped) {
    // The wipe runs on each store of a true value, before the cache comparison below could end the
    // call early. The flag itself is written further down.
    if (readsTrue(value)) wipeNonEssential();
  } else if (!isEssential(key) && suppressed()) {
    // While cookies are suppressed, storing an absent value under a non-essential key is dropped
    // too; remove has no such condition, so deleting still works.
    return;
  }
  if (isKeyBiometryProtected(key)) {
    // A protected value never sits in memory: each write goes to the keychain.
    storeInBackEnd(value, key, true);
    return;
  }
  auto cached = cachedCookies_.find(key);
  // An unchanged value costs no write. A key not yet in the cache goes to the back-end even if the
  // same value is already there.
  if (cached != cachedCookies_.end() && cached->second == value) return;
  cachedCookies_[key] = value;
  storeInBackEnd(value, key, isKeySecure(key));
}

std::optional<QDataStorageManager::Value> QDataStorageManager::retrieve(
    const std::string& key, const platform::AuthenticationContext* context) {
  checkFreshInstall();
  if (!ensureKeyIsValid(key)) return std::nullopt;
  // The context matters for the protected key alone; other keys are answered without it.
  if (isKeyBiometryProtected(key)) return retrieveFromBackEnd(key, true, context);
  auto cached = cachedCookies_.find(key);
  if (cached != cachedCookies_.end()) return cached->second;
  auto value = retrieveFromBackEnd(key, isKeySecure(key));
  // Absence is cached as well, so a missing key is looked up in the back-end once.
  cachedCookies_[key] = value;
  return value;
}

void QDataStorageManager::remove(const std::string& key) {
  checkFreshInstall();
  if (!ensureKeyIsValid(key)) return;
  // The entry is set to absent rather than erased: a keychain item stays in place until the turn
  // ends, and an erased entry would let a read in between bring the old value back.
  if (!isKeyBiometryProtected(key)) cachedCookies_[key] = std::nullopt;
  removeFromBackEnd(key, isKeySecure(key));
}

void QDataStorageManager::writePendingChanges() {
  // Uses the current instance and creates none. The keychain changes go first because they may
  // queue file writes of their own, which the wait below then covers.
  if (auto current = dataStorageManagerSlot().current()) current->writeKeychainChanges();
  platform::AtomicFile::waitForQueuedWrites();
}

void QDataStorageManager::queueKeychainChange(const std::string& key, std::optional<std::string> text) {
  // A later change of the same key replaces the earlier one: storing "a", then "b", then removing
  // the key within a turn leaves a single delete.
  keychainChanges_[key] = std::move(text);
  if (keychainTurnPending_) return;
  keychainTurnPending_ = true;
  // The turn's hook holds a weak reference, so it does not keep a reset instance alive; the
  // background task holds a strong one until its write is done.
  std::weak_ptr<QDataStorageManager> weak = sharedInstance();
  platform::RunLoop::main().atEndOfTurn([weak] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard<std::recursive_mutex> lock(self->mutex_);
      // Cleared before the write is dispatched, so a change queued from now on schedules its own
      // turn instead of waiting for one that has already ended.
      self->keychainTurnPending_ = false;
    }
    platform::DispatchQueue::global().async([self] { self->writeKeychainChanges(); });
  });
}

void QDataStorageManager::writeKeychainChanges() {
  // Held for the whole batch, so a newer batch cannot overtake an older one and be overwritten by
  // it. The store's lock below covers just the swap, leaving reads and writes free during the slow
  // keychain work.
  std::lock_guard<std::mutex> writing(keychainWriteMutex_);
  std::map<std::string, std::optional<std::string>> changes;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    changes.swap(keychainChanges_);
  }
  for (const auto& [key, text] : changes) {
    // No text means delete. A text equal to the stored one is not written again.
    if (!text) {
      QKeychainWrapper::deleteValueWithKey(key);
    } else if (QKeychainWrapper::getValueForKey(key) != text) {
      // Replaced in place rather than deleted and added again, so that an interruption between
      // the two steps cannot lose the item.
      QKeychainWrapper::replaceValue(*text, key);
    }
  }
}

void QDataStorageManager::storeInBackEnd(const std::optional<Value>& value, const std::string& key, bool inKeychain) {
  if (inKeychain && !isKeyBiometryProtected(key)) {
    // The cache answers this key's reads; the keychain follows at the end of the turn.
    queueKeychainChange(key, value ? std::optional<std::string>(textForm(*value)) : std::nullopt);
    return;
  }
  if (inKeychain) {
    if (!value) {
      QKeychainWrapper::deleteValueWithKey(key);
      return;
    }
    // Replaced in place rather than deleted and added again, so that an interruption between
    // the two steps cannot lose the item.
    QKeychainWrapper::replaceValue(textForm(*value), key,
                                   isKeyBiometryProtected(key) ? platform::KeychainAccessControl::BiometryCurrentSet
                                                               : platform::KeychainAccessControl::None);
    return;
  }
  // The defaults save themselves at the end of the turn, off the main thread.
  auto& defaults = platform::UserDefaults::standard();
  if (value) {
    defaults.setObject(*value, key);
  } else {
    defaults.removeObjectForKey(key);
  }
}

std::optional<QDataStorageManager::Value> QDataStorageManager::retrieveFromBackEnd(
    const std::string& key, bool inKeychain, const platform::AuthenticationContext* context) {
  if (inKeychain) {
    auto text = QKeychainWrapper::getValueForKey(key, context);
    if (!text) return std::nullopt;
    // Keychain values come back as JSON strings, whatever type was stored.
    return Value(*text);
  }
  return present(platform::UserDefaults::standard().objectForKey(key));
}

void QDataStorageManager::removeFromBackEnd(const std::string& key, bool inKeychain) {
  if (inKeychain && !isKeyBiometryProtected(key)) {
    // Queued like a store, so that a removal and a later store in the same turn keep their order.
    queueKeychainChange(key, std::nullopt);
    return;
  }
  if (inKeychain) {
    QKeychainWrapper::deleteValueWithKey(key);
    return;
  }
  platform::UserDefaults::standard().removeObjectForKey(key);
}

}  // namespace quor
