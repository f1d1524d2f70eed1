#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace quor::platform {
class Timer;
}

namespace quor {

// A deadline timer for a signed-in session: runs its handler once, at the first periodic check
// after the deadline has passed. Time comes from the monotonic clock only, so changes of the
// device's date and time neither extend nor shorten a session.
class QLocalSessionMonitor : public std::enable_shared_from_this<QLocalSessionMonitor> {
 public:
  using ExpireBlock = std::function<void()>;
  using ExtensionBlock = std::function<void()>;

  static std::shared_ptr<QLocalSessionMonitor> create();
  ~QLocalSessionMonitor();

  // Stops any earlier monitoring, stores the handler, moves the deadline to now plus the
  // interval and starts the checks. The returned block extends the deadline each time it is
  // called, and keeps the monitor alive.
  ExtensionBlock beginMonitoringWithExpirationHandler(ExpireBlock handler);
  void extendSessionTime();
  void checkExpireTime();
  void pauseMonitoring();
  void resumeMonitoring();
  void stopMonitoring();
  void runOnMainThread(const std::function<void()>& block);
  void gestureNoOp() {}

  std::shared_ptr<platform::Timer> sessionTimer() const { return sessionTimer_; }
  double expireTime() const { return expireTime_.load(); }
  void setExpireTime(double t) { expireTime_.store(t); }
  const ExpireBlock& expireBlock() const { return expireBlock_; }
  double expireInterval() const { return expireInterval_ > 0 ? expireInterval_ : 480; }
  double accuracy() const { return accuracy_ > 0 ? accuracy_ : 30; }

 private:
  QLocalSessionMonitor() = default;
  // An interruption that made the app inactive without backgrounding it only gets a
  // did-become-active on return: restart the checks then, unless they already run.
  void resumeIfPaused();

  std::shared_ptr<platform::Timer> sessionTimer_;
  std::atomic<double> expireTime_{0};
  ExpireBlock expireBlock_;
  double expireInterval_ = 480;
  double accuracy_ = 30;
};

}  // namespace quor
