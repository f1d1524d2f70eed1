/*
 * Simulates profile runs whose answer is settled when they start and delivered later.
 * doProfileRequest() reads the configuration, script and delay under the mutex, builds the result,
 * then queues it on the global queue, going through the main run loop first if there is a delay.
 * reset() advances a generation number that each run compares before calling back, so runs from
 * before a reset end silently.
 */
#include "platform/kits/DeviceProfiler.h"

#include <random>

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"

namespace quor::platform {

std::shared_ptr<DeviceProfiler> DeviceProfiler::sharedProfiler() {
  static OnceToken once;
  static std::shared_ptr<DeviceProfiler> shared;
  // Creation and hook registration share one block, so the hook is registered once and only after
  // shared is set.
  dispatchOnce(once, [] {
    shared = std::shared_ptr<DeviceProfiler>(new DeviceProfiler());
    registerResetHook("DeviceProfiler", [] { shared->reset(); });
  });
  return shared;
}

bool DeviceProfiler::configure(const DeviceProfilerConfig& config) {
  std::lock_guard lock(mutex_);
  // Counts refused calls too, so the count can exceed one while the first configuration stays in
  // force.
  ++configureCount_;
  if (config_) return false;
  config_ = config;
  return true;
}

bool DeviceProfiler::isConfigured() const {
  std::lock_guard lock(mutex_);
  return config_.has_value();
}

DeviceProfilerConfig DeviceProfiler::configuration() const {
  std::lock_guard lock(mutex_);
  return config_.value_or(DeviceProfilerConfig{});
}

int DeviceProfiler::configureCount() const {
  std::lock_guard lock(mutex_);
  return configureCount_;
}

int DeviceProfiler::profileRunCount() const {
  std::lock_guard lock(mutex_);
  return runCount_;
}

void DeviceProfiler::pauseLocationServices(bool pause) {
  std::lock_guard lock(mutex_);
  locationPaused_ = pause;
}

bool DeviceProfiler::locationServicesPaused() const {
  std::lock_guard lock(mutex_);
  return locationPaused_;
}

void DeviceProfiler::setScriptedAnswer(std::optional<std::string> sessionId, int status) {
  std::lock_guard lock(mutex_);
  scripted_ = true;
  scriptedId_ = std::move(sessionId);
  scriptedStatus_ = status;
}

void DeviceProfiler::clearScriptedAnswer() {
  std::lock_guard lock(mutex_);
  scripted_ = false;
  scriptedId_.reset();
  scriptedStatus_ = kProfileStatusOK;
}

void DeviceProfiler::setDelay(double seconds) {
  std::lock_guard lock(mutex_);
  // Zero, negative and NaN values all become 0, which means immediate delivery.
  delay_ = seconds > 0 ? seconds : 0;
}

void DeviceProfiler::reset() {
  std::lock_guard lock(mutex_);
  config_.reset();
  configureCount_ = 0;
  runCount_ = 0;
  locationPaused_ = false;
  scripted_ = false;
  scriptedId_.reset();
  scriptedStatus_ = kProfileStatusOK;
  delay_ = 0;
  // Advanced and not zeroed like the other fields: going back to 0 could match the number held by
  // a run still waiting.
  ++generation_;
}

std::string DeviceProfiler::randomSessionId() {
  // An engine per thread needs no lock. Each of the 32 characters takes the low four bits of a
  // fresh draw as a hex digit.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string id(32, '0');
  for (auto& c : id) c = hex[engine() & 0xF];
  return id;
}

void DeviceProfiler::doProfileRequest(Completion completion) {
  nlohmann::json result = nlohmann::json::object();
  double delay;
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    ++runCount_;
    generation = generation_;
    // A missing or non-positive time-out counts as 10 seconds. With a time-out of 10 and a delay
    // of 12, the run waits 10 and reports status 2, even if an answer was scripted; a delay of
    // exactly 10 does the same.
    double timeout = config_ && config_->timeout > 0 ? config_->timeout : 10;
    delay = delay_;
    if (delay >= timeout) {
      delay = timeout;
      result[kProfilerProfileStatus] = kProfileStatusTimedOut;
    } else if (scripted_) {
      if (scriptedId_) result[kProfilerSessionId] = *scriptedId_;
      result[kProfilerProfileStatus] = scriptedStatus_;
    } else {
      result[kProfilerSessionId] = randomSessionId();
      result[kProfilerProfileStatus] = kProfileStatusOK;
    }
  }
  auto self = sharedProfiler();
  auto deliver = [self, generation, result = std::move(result), completion = std::move(completion)] {
    {
      std::lock_guard lock(self->mutex_);
      // The lock covers only this comparison, so the completion is free to call back into the
      // profiler.
      if (generation != self->generation_) return;
    }
    if (completion) completion(result);
  };
  if (delay <= 0) {
    DispatchQueue::global().async(std::move(deliver));
  } else {
    // The wait is on the process clock; the answer itself still comes from a background thread.
    RunLoop::main().schedule(
        delay, [deliver = std::move(deliver)]() mutable { DispatchQueue::global().async(std::move(deliver)); });
  }
}

}  // namespace quor::platform
