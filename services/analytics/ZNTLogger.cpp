#include "services/analytics/ZNTLogger.h"

#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "records/QDataModel.h"
#include "records/QValidSDKVersionInfo.h"
#include "services/QARMSessionManager.h"
#include "services/QEndpointConstants.h"

namespace quor {

namespace {

struct State {
  std::mutex mutex;
  std::function<void(const ZNTLogger::Record&)> observer;
};

State& loggerState() {
  static State* s = [] {
    auto* made = new State;
    platform::registerResetHook("ZNTLogger", [made] {
      std::lock_guard lock(made->mutex);
      made->observer = nullptr;
    });
    return made;
  }();
  return *s;
}

// The class lock: covers queueing a post, not the sending.
std::mutex& loggerClassLock() {
  static std::mutex lock;
  return lock;
}

void setActivityIndicator(bool visible) {
  auto apply = [visible] { platform::Application::sharedApplication().setNetworkActivityIndicatorVisible(visible); };
  if (platform::isMainThread()) {
    apply();
  } else {
    platform::DispatchQueue::main().async(apply);
  }
}

}  // namespace

void ZNTLogger::sendZNTInfo(Record record) {
  std::function<void(const Record&)> observer;
  {
    std::lock_guard lock(loggerState().mutex);
    observer = loggerState().observer;
  }
  if (observer) {
    observer(record);
    return;
  }
  createJRNInfo(record);
  createMerchantDetails(record);
  setActivityIndicator(true);
  createZNTEventInfoWithSuccess(
      record,
      [](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&,
         const platform::ResponseObject&) { setActivityIndicator(false); },
      [](const platform::URLRequest&, const std::shared_ptr<const platform::HTTPURLResponse>&, const platform::Error&,
         const platform::ResponseObject&) { setActivityIndicator(false); });
}

void ZNTLogger::createJRNInfo(Record& record) {
  record[ZNT_ORIGIN_KEY] = "MOBILESDK";
  record[ZNT_TARGET_KEY] = "E";
  record[ZNT_REQUEST_TYPE_KEY] = ZNT_REQUEST_TYPE_VALUE;
  record[ZNT_TIMESTAMP_KEY] = std::to_string(currentTime());
  record[ZNT_COMPONENT_NAME_KEY] = ZNT_COMPONENT_NAME_VALUE;
  record[ZNT_VERSION_KEY] = QMcomSDKVersion;
  record[ZNT_LOG_LEVEL_KEY] = ZNT_LOG_LEVEL_VALUE;
}

void ZNTLogger::createMerchantDetails(Record& record) {
  auto payment = QDataModel::sharedInstance()->paymentInfo();
  auto merchant = payment ? payment->merchantInfo() : nullptr;
  record[ZNT_API_KEY] = merchant ? merchant->merchantAPIKey.value_or("") : "";
  record[ZNT_XCL_KEY] = merchant ? merchant->externalProfileId.value_or("") : "";
}

void ZNTLogger::createZNTEventInfoWithSuccess(const Record& record, SuccessBlock success, FailureBlock failure) {
  std::lock_guard lock(loggerClassLock());
  platform::DispatchQueue::global().async([record, success = std::move(success), failure = std::move(failure)] {
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [key, value] : record) body[key] = value;
    // The REST client's session state (environment, tokens, correlation id) lives on the main
    // thread, so the request itself is issued there.
    platform::DispatchQueue::main().async([body = std::move(body), success, failure] {
      auto client = QARMSessionManager::sharedInstance();
      client->makeRequestForEndPoint(client->endpointForString(kCrashReporting), std::nullopt, body, success, failure);
    });
  });
}

std::uint64_t ZNTLogger::currentTime() {
  const double now = platform::Clock::current().wallTime();
  const double seconds = std::floor(now);
  const auto micros = static_cast<std::uint64_t>((now - seconds) * 1e6);
  return static_cast<std::uint64_t>(seconds) * 1000u + micros / 1000u;
}

void ZNTLogger::setRecordObserverForTests(std::function<void(const Record&)> observer) {
  std::lock_guard lock(loggerState().mutex);
  loggerState().observer = std::move(observer);
}

}  // namespace quor
