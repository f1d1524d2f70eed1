// The session controller's conversion events: the host app's analytics event and the ad ping.
#include "platform/base/DispatchQueue.h"
#include "platform/kits/HostClassRegistry.h"
#include "records/QDataStorageManager.h"
#include "records/QLocaleManager.h"
#include "records/QuorLibraryDelegate.h"
#include "services/QDataAccessManager.h"
#include "services/QUrls.h"
#include "session/QSDKManager.h"

namespace quor {

// Turns checkout event names into conversion signals: an event for the host app's analytics class
// and a ping to the ad service. Both entry points stop at once when cookies are suppressed.
// logFBEvent deals with the host event first and then passes the same name to the ping, which
// needs a source identifier for the current locale's country and a category from the table here.
// The QSessionController versions forward to these static methods, so callers on that side go
// through the same checks.
std::optional<std::string> QSDKManager::googleAdTrackingCategoryForEvent(const std::string& eventName) {
  static const std::pair<const char*, const char*> kCategories[] = {
      {"QUC - New User Enroll", "quc-m0"},
      {"QUC - Welcome Back Landing Pg", "quc-m00"},
      {"QUC - New User Adds Shipping Address", "quc-m001"},
      {"QUC - New User Adds Billing Address", "quc-m001"},
      {"PI_ADDED", "quc-m002"},
      {"QUC - New User Create Account", "quc-m003"},
      {"QUC - New User Enrollment Complete", "quc-m004"},
      {"QUC - Existing User Continue Button", "quc-m005"}};
  for (const auto& [name, category] : kCategories) {
    // The whole name must match, case included: "PI_ADDED" gives "quc-m002", while "pi_added"
    // falls through to none. The shipping and billing address events share one category.
    if (eventName == name) return std::string(category);
  }
  return std::nullopt;
}

void QSDKManager::logFBEvent(const std::string& eventName) {
  if (QDataStorageManager::cookiesSuppressed()) return;
  auto hostClass = platform::HostClassRegistry::classNamed(QHostAnalyticsClassName());
  // Stays empty without a session controller or a living delegate, and empty counts as not
  // disabled below, so the host event still goes out.
  std::optional<bool> disabled;
  if (auto controller = existingInstance()) {
    if (auto merchant = controller->quorLibrarydelegate().lock()) disabled = merchant->disableFBAppEvents();
  }
  if (!disabled.value_or(false) && hostClass && hostClass->logEvent) {
    // The lambda holds its own copies because it runs after this call has returned.
    platform::DispatchQueue::main().after(0, [hostClass, eventName] { hostClass->logEvent(eventName); });
  }
  logGoogleAdTrackingEventForCategory(eventName);
}

void QSDKManager::logGoogleAdTrackingEventForCategory(const std::string& eventName) {
  if (QDataStorageManager::cookiesSuppressed()) return;
  auto source = QAdSourceIdentifier(QLocaleManager::sharedInstance()->sdkLocale()->shortCountryName.value_or(""));
  if (!source) return;
  auto category = googleAdTrackingCategoryForEvent(eventName);
  if (!category) return;
  // Every outcome of the ping is ignored.
  QDataAccessManager::sharedInstance()->submitGoogleAdTrackingConversionReportWithSuccess(
      [](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
         const platform::ResponseObject&) {},
      [](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&, const platform::Error&,
         const platform::ResponseObject&) {},
      *source, *category, "zol-m0");
}

void QSessionController::logFBEvent(const std::string& eventName) { QSDKManager::logFBEvent(eventName); }

void QSessionController::logGoogleAdTrackingEventForCategory(const std::string& eventName) {
  QSDKManager::logGoogleAdTrackingEventForCategory(eventName);
}

}  // namespace quor
