#include "session/QuorUncaughtExceptionHandler.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/base/AppFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/PropertyList.h"
#include "records/QDataStorageManager.h"
#include "session/QSDKManager.h"

namespace quor {

namespace {

std::atomic<bool> installed{false};

// The platform's default text of a list: one element a line, indented, in parentheses.
template <typename T, typename F>
std::string listDescription(const std::vector<T>& items, F element) {
  std::string text = "(";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += i == 0 ? "\n    " : ",\n    ";
    text += element(items[i]);
  }
  text += items.empty() ? ")" : "\n)";
  return text;
}

}  // namespace

namespace {

// The recorder, then whatever handler the host had installed before it.
struct ChainedRecorder {
  platform::ExceptionCapture::Handler previous;
  void operator()(const platform::UncaughtException& exception) const {
    QuorUncaughtExceptionHandler::recordCrash(exception);
    if (previous) previous(exception);
  }
};

}  // namespace

void QuorUncaughtExceptionHandler::install() {
  auto current = platform::ExceptionCapture::uncaughtExceptionHandler();
  // Once: every button set-up asks, and the recorder must not end up chained to itself.
  if (!current || !current.target<ChainedRecorder>()) {
    platform::ExceptionCapture::setUncaughtExceptionHandler(ChainedRecorder{std::move(current)});
  }
  installed = true;
}

bool QuorUncaughtExceptionHandler::isInstalled() { return installed; }

std::filesystem::path QuorUncaughtExceptionHandler::crashLogPath() {
  return platform::AppFolders::documentsDirectory() / ZolSDKCrashLog;
}

nlohmann::json QuorUncaughtExceptionHandler::crashRecord(const platform::UncaughtException& exception) {
  auto symbols = listDescription(exception.callStackSymbols, [](const std::string& s) { return "\"" + s + "\""; });
  auto addresses =
      listDescription(exception.callStackReturnAddresses, [](std::uintptr_t a) { return std::to_string(a); });
  std::string details = redactSecrets(exception.reason) + " /n  " + symbols + " /n " + addresses + " /n ";

  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%0.0f", std::floor(platform::Clock::current().wallTime() * 1000.0));
  return {{"exceptionDetails", details}, {"timeStamp", stamp}, {"actionDuringCrash", redactSecrets(exception.name)}};
}

void QuorUncaughtExceptionHandler::recordCrash(const platform::UncaughtException& exception) {
  // Owner-only: the record describes the app's state at the crash.
  platform::PropertyList::writeFile(crashLogPath(), crashRecord(exception), platform::PropertyList::Format::Xml, 0600);
  // An absent key leaves an empty marker: nothing will be reported for this crash.
  QDataStorageManager::storeObject(nlohmann::json(QSDKManager::getMerchantAPIKey().value_or("")),
                                   kQSDKCrashReportingDetails);
}

}  // namespace quor
