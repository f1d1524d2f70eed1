// The session controller's crash-report and device-information uploads.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/base/PropertyList.h"
#include "platform/base/ResetRegistry.h"
#include "records/QDataStorageManager.h"
#include "services/QDataAccessManager.h"
#include "session/QSDKManager.h"
#include "session/QuorUncaughtExceptionHandler.h"

namespace quor {

using nlohmann::json;

// Reports a previous crash to the service and uploads device information. A crash leaves two
// things behind: a marker in QDataStorageManager and a record file. handlePreviousCrash reads the
// marker, merges it into the record and sends the result; both are deleted after a successful
// answer, so a failed upload can be repeated. An absent value is stored here as an empty string,
// which reads back as "no crash", whereas a removed marker reads back as a crash without a marker.
void QSDKManager::storeCrashReportInKeyChain(const std::optional<std::string>& value) {
  QDataStorageManager::storeObject(json(value.value_or("")), kQSDKCrashReportingDetails);
}

void QSDKManager::resetKeyChainListForCrashReporting() {
  QDataStorageManager::removeObjectForKey(kQSDKCrashReportingDetails);
}

// Three cases: a stored "" answers (false, none), a stored "abc" answers (true, "abc"), and
// nothing stored answers (true, none). A stored value that is not a string is treated like nothing
// stored, so callers must test the marker as well as the flag.
void QSDKManager::hasSDKCrashedPreviously(const std::function<void(bool, std::optional<std::string>)>& completion) {
  auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKCrashReportingDetails);
  std::optional<std::string> marker;
  if (stored && stored->is_string()) marker = stored->get<std::string>();
  if (!completion) return;
  if (marker && marker->empty()) {
    completion(false, std::nullopt);
  } else {
    completion(true, marker);
  }
}

namespace {

// A report on its way: a second check meanwhile (button set-up, then a tap) sends no copy.
std::atomic<bool>& reportInFlight() {
  static std::atomic<bool> flag{false};
  static std::once_flag registered;
  // Registered a single time, on first use, so that a reset also clears a flag left set by an
  // unanswered report.
  std::call_once(registered, [] { platform::registerResetHook("QSDKManagerCrashReport", [] { flag = false; }); });
  return flag;
}

}  // namespace

void QSDKManager::handlePreviousCrash() {
  sharedInstance()->hasSDKCrashedPreviously([](bool crashed, std::optional<std::string> marker) {
    // The marker test matters even when crashed is true: after a successful report the marker is
    // gone, which reads as (true, none), and nothing must be sent then.
    if (!crashed || !marker || marker->empty()) return;
    // Claimed after the marker test, because an early return past this point would leave the flag
    // set and block later reports.
    if (reportInFlight().exchange(true)) return;
    // Without a readable record the report still goes out, holding just the marker under "apiKey".
    json report = updateCrashLogsToServer().value_or(json::object());
    report["apiKey"] = *marker;
    appCrashedPreviouslyAndReportToServer(report);
  });
}

std::optional<json> QSDKManager::updateCrashLogsToServer() {
  std::error_code ec;
  auto path = QuorUncaughtExceptionHandler::crashLogPath();
  // The error_code overload keeps a file system failure from throwing; it then counts as no
  // record.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  auto record = platform::PropertyList::readFile(path);
  // The caller adds a key to the result, which works on a JSON object but throws on an array or a
  // plain value.
  if (!record || !record->is_object()) return std::nullopt;
  return record;
}

void QSDKManager::appCrashedPreviouslyAndReportToServer(const json& crashReport) {
  crashReportWithCompletion(
      [](bool success, std::optional<platform::Error> error, const json&) {
        // Released on success and failure alike, before the outcome is examined; otherwise one
        // failed upload would block the retry.
        reportInFlight() = false;
        if (!success || error) return;  // both stay: the next check sends the report again
        // Uses the controller if there is one and avoids creating one just for clean-up; both
        // branches remove the same key.
        if (auto manager = existingInstance()) {
          manager->resetKeyChainListForCrashReporting();
        } else {
          QDataStorageManager::removeObjectForKey(kQSDKCrashReportingDetails);
        }
        removeCrashlogsFile();
      },
      crashReport);
}

void QSDKManager::crashReportWithCompletion(CrashReportCompletion completion, const json& crashReport) {
  QDataAccessManager::sharedInstance()->crashReportWithSuccess(
      [completion](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
                   const platform::ResponseObject& body) {
        if (completion) completion(true, std::nullopt, body.json());
      },
      [completion](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
                   const platform::Error& error, const platform::ResponseObject&) {
        // The error answer's body is dropped, and the completion gets a null JSON value in its
        // place.
        if (completion) completion(false, error, json());
      },
      crashReport);
}

void QSDKManager::removeCrashlogsFile() {
  std::error_code ec;
  // A missing file is not an error for remove, and other failures end up in ec, which is ignored.
  std::filesystem::remove(QuorUncaughtExceptionHandler::crashLogPath(), ec);
}

void QSDKManager::createDeviceInfoAndSentToServer() {
  createDevice([](std::optional<platform::Error>) {});
}

void QSDKManager::createDevice(std::function<void(std::optional<platform::Error>)> completion) {
  QDataAccessManager::sharedInstance()->createDeviceInfoWithSuccess(
      [completion](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
                   const platform::ResponseObject&) {
        // Success is signalled by the absence of an error; the answer's body is not passed on.
        if (completion) completion(std::nullopt);
      },
      [completion](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
                   const platform::Error& error, const platform::ResponseObject&) {
        if (completion) completion(error);
      });
}

}  // namespace quor
