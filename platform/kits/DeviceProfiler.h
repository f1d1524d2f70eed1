#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/kits/LocationServices.h"

namespace quor::platform {

// What a profile run reports under "profile_status".
enum ProfileStatus : int {
  kProfileStatusNotYet = 0,
  kProfileStatusOK = 1,
  kProfileStatusTimedOut = 2,
  kProfileStatusFailed = 3,
};

// Setting keys a profiler is configured with.
inline constexpr const char* kProfilerOrgId = "org_id";
inline constexpr const char* kProfilerFingerprintServer = "fingerprint_server";
inline constexpr const char* kProfilerDelegate = "delegate";
inline constexpr const char* kProfilerTimeout = "timeout";
inline constexpr const char* kProfilerLocationServices = "location_services";
inline constexpr const char* kProfilerLocationAccuracy = "location_accuracy";
// Result keys.
inline constexpr const char* kProfilerSessionId = "session_id";
inline constexpr const char* kProfilerProfileStatus = "profile_status";

// Marker base for whatever the host hands the profiler as its delegate; the profiler calls
// nothing on it.
class DeviceProfilerDelegate {
 public:
  virtual ~DeviceProfilerDelegate() = default;
};

struct DeviceProfilerConfig {
  std::string orgId;
  std::string fingerprintServer;
  std::weak_ptr<DeviceProfilerDelegate> delegate;
  int timeout = 10;
  bool locationServices = false;
  double locationAccuracy = 0;
};

// Stand-in for the outside device-profiling kit: one shared profiler, configured once. A profile
// run always calls its completion, on a background thread, with "session_id" (absent when the
// run failed) and "profile_status", no later than the configured time-out. Run delays are taken
// on the process clock, so tests move them with the virtual clock.
class DeviceProfiler {
 public:
  using Completion = std::function<void(const nlohmann::json& result)>;

  static std::shared_ptr<DeviceProfiler> sharedProfiler();

  // The first configuration holds; later calls change nothing and answer false.
  bool configure(const DeviceProfilerConfig& config);
  bool isConfigured() const;
  DeviceProfilerConfig configuration() const;
  int configureCount() const;

  // Starts a run; returns at once.
  void doProfileRequest(Completion completion);
  int profileRunCount() const;

  void pauseLocationServices(bool pause);
  bool locationServicesPaused() const;

  // Scripting for tests and the demo: the next runs answer with this session id (absent: a
  // failed run) and status, after this many seconds. By default a run answers at once with a
  // fresh random id and status 1. A delay at or past the time-out ends the run at the time-out
  // with status 2 and no session id.
  void setScriptedAnswer(std::optional<std::string> sessionId, int status);
  void clearScriptedAnswer();
  void setDelay(double seconds);

  // Back to unconfigured, unscripted (test fixtures).
  void reset();

 private:
  DeviceProfiler() = default;
  static std::string randomSessionId();

  mutable std::mutex mutex_;
  std::optional<DeviceProfilerConfig> config_;
  int configureCount_ = 0;
  int runCount_ = 0;
  bool locationPaused_ = false;
  bool scripted_ = false;
  std::optional<std::string> scriptedId_;
  int scriptedStatus_ = kProfileStatusOK;
  double delay_ = 0;
  // Runs started before a reset must not call back into the fresh state's tests.
  std::uint64_t generation_ = 0;
};

}  // namespace quor::platform
