/*
 * Runs the supported-version fetch through a replaceable function and records its progress in the
 * shared version record: started, then received or failed. The fetcher sits in one process-wide
 * slot behind a lock, and a reset hook empties it. The remaining operations work without that
 * state.
 */
#include "core/QCheckoutButtonManager.h"

#include <mutex>

#include "core/QValidSDKVersionInfo.h"
#include "platform/base/ResetRegistry.h"

namespace quor {

namespace {

std::mutex& fetcherLock() {
  static std::mutex lock;
  return lock;
}

// Callers hold fetcherLock() while they use the returned reference. The hook is registered on
// first use, and takes the lock itself when it runs later.
QCheckoutButtonManager::Fetcher& fetcherSlot() {
  static QCheckoutButtonManager::Fetcher fetcher;
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("QCheckoutButtonManager", [] {
      std::lock_guard<std::mutex> guard(fetcherLock());
      fetcherSlot() = nullptr;
    });
  });
  return fetcher;
}

}  // namespace

void QCheckoutButtonManager::setSupportedVersionsFetcher(Fetcher fetcher) {
  std::lock_guard<std::mutex> guard(fetcherLock());
  fetcherSlot() = std::move(fetcher);
}

void QCheckoutButtonManager::fetchSupportedSDKVersions(FetchCompletion completion) {
  auto info = QValidSDKVersionInfo::sharedInstance();
  info->setSdkVersionCheckStatus(QValidSDKVersionInfo::kFetchStarted);
  Fetcher fetcher;
  {
    // Copied out so that the fetcher runs unlocked: one that installed another fetcher from inside
    // its call would otherwise block on this non-recursive lock.
    std::lock_guard<std::mutex> guard(fetcherLock());
    fetcher = fetcherSlot();
  }
  auto finish = [completion](std::optional<nlohmann::json> document, std::optional<platform::Error> error) {
    auto record = QValidSDKVersionInfo::sharedInstance();
    // An answer with neither document nor error counts as a failure too.
    if (!error && document) {
      record->setSdkVersionCheckStatus(QValidSDKVersionInfo::kReceived);
      record->readFromJSONDictionary(*document);
      if (completion) completion(true, std::nullopt);
      return;
    }
    record->setSdkVersionCheckStatus(QValidSDKVersionInfo::kFailed);
    // Error code -1009 gives kOffline; another code, or no error at all, gives kOtherFailure.
    const bool offline = error && error->code() == -1009;
    const std::int32_t kind = offline ? QValidSDKVersionInfo::kOffline : QValidSDKVersionInfo::kOtherFailure;
    record->setSdkVersionError(kind);
    if (completion) completion(false, platform::Error(kQSDKVersionCheckError, kind));
  };
  if (!fetcher) {
    finish(std::nullopt, std::nullopt);
    return;
  }
  fetcher(finish);
}

void QCheckoutButtonManager::makeSDKVersionCall() { fetchSupportedSDKVersions(nullptr); }

bool QCheckoutButtonManager::setupButton(const std::shared_ptr<QuorCheckoutButton>& /*button*/,
                                         std::int32_t merchantStatus) {
  return merchantStatus == 100 || merchantStatus == 104 || merchantStatus == 105;
}

std::shared_ptr<platform::Image> QCheckoutButtonManager::getCachedButtonImage() { return nullptr; }

void QCheckoutButtonManager::updateExpressCheckoutButton() {}

}  // namespace quor
