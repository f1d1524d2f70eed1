#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/kits/DeviceProfiler.h"

namespace quor {

class QLocalSessionMonitor;

// Holds the two identifiers the backend needs on almost every request: the device-profiling
// session id and the server session token ("q-token"), the latter watched by its own
// inactivity monitor.
class QSecurityManager : public platform::DeviceProfilerDelegate,
                         public std::enable_shared_from_this<QSecurityManager> {
 public:
  using Completion = std::function<void()>;

  static std::shared_ptr<QSecurityManager> sharedInstance();

  // Configures the kit on first use and starts a profile run; returns at once. The completion
  // runs on the kit's queue once the run's id (or its absence) is stored. The kit always ends a
  // run within its time-out, so a completion always comes.
  void doThreatMetrixProfilingWithCompletion(Completion completion = nullptr);
  bool missingThreatSessionId() const;

  // Each call moves the token monitor's deadline; a new token is stored, a first token begins
  // the monitor, an absent one stops and drops it.
  void setSessionId(const std::optional<std::string>& token);
  std::optional<std::string> sessionId() const;

  std::shared_ptr<platform::DeviceProfiler> profile() const;
  std::optional<std::string> threatMetrixSessionId() const;
  void setThreatMetrixSessionId(std::optional<std::string> id);
  std::shared_ptr<QLocalSessionMonitor> qTokenTimeoutMonitor() const { return qTokenTimeoutMonitor_; }
  const std::function<void()>& extensionBlock() const { return extensionBlock_; }

  // The texts of the alert shown when the token monitor expires.
  static constexpr const char* kSessionExpiredTitle = "Session Expired";
  static constexpr const char* kSessionExpiredMessage =
      "For security reasons, your session has timed out due to inactivity";
  static constexpr const char* kSessionExpiredButton = "OK";

 private:
  QSecurityManager() = default;
  void tokenMonitorExpired();
  void presentSessionExpiredAlert();

  mutable std::mutex mutex_;  // the profiling id is written on the kit's queue
  std::shared_ptr<platform::DeviceProfiler> profile_;
  std::optional<std::string> threatMetrixSessionId_;
  std::shared_ptr<QLocalSessionMonitor> qTokenTimeoutMonitor_;
  std::function<void()> extensionBlock_;
  std::optional<std::string> sessionId_;
};

// Shows the "Session Expired" alert (the texts above) unless it is on screen already: the signed-in
// session's inactivity monitor and the server session's token monitor run out after the same idle
// time, and the customer is told once.
void showSessionExpiredAlertOnce();

}  // namespace quor
