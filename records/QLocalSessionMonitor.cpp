/*
 * Ends a session by comparing a stored deadline with the monotonic clock from a repeating timer.
 * Beginning sets handler, deadline, observers and timer in that order; the app's notifications
 * then drop and recreate the timer, while the deadline stands still unless extended. Timer,
 * handler and observers are changed through runOnMainThread; the deadline is atomic and is written
 * directly.
 */
#include "records/QLocalSessionMonitor.h"

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"

namespace quor {

using platform::NotificationCenter;

std::shared_ptr<QLocalSessionMonitor> QLocalSessionMonitor::create() {
  return std::shared_ptr<QLocalSessionMonitor>(new QLocalSessionMonitor());
}

QLocalSessionMonitor::~QLocalSessionMonitor() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (sessionTimer_) sessionTimer_->invalidate();
}

QLocalSessionMonitor::ExtensionBlock QLocalSessionMonitor::beginMonitoringWithExpirationHandler(ExpireBlock handler) {
  // Removes the earlier observers too, which would otherwise be registered twice.
  stopMonitoring();
  runOnMainThread([&] { expireBlock_ = std::move(handler); });
  extendSessionTime();
  runOnMainThread([this] {
    // Weak, because a strong reference held by the notification center or the timer would keep the
    // monitor from ever being destroyed.
    std::weak_ptr<QLocalSessionMonitor> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, platform::kApplicationWillResignActiveNotification, [weak](const platform::Notification&) {
      if (auto self = weak.lock()) self->pauseMonitoring();
    });
    center.addObserver(this, platform::kApplicationWillEnterForegroundNotification,
                       [weak](const platform::Notification&) {
                         if (auto self = weak.lock()) self->resumeMonitoring();
                       });
    center.addObserver(this, platform::kApplicationDidBecomeActiveNotification, [weak](const platform::Notification&) {
      if (auto self = weak.lock()) self->resumeIfPaused();
    });
    resumeMonitoring();
  });
  auto self = shared_from_this();
  return [self] { self->extendSessionTime(); };
}

void QLocalSessionMonitor::extendSessionTime() {
  expireTime_.store(platform::Clock::current().monotonicTime() + expireInterval());
}

void QLocalSessionMonitor::checkExpireTime() {
  // Reaching the deadline is not passing it: begun at 1000 with 480, a check at 1480 still returns
  // and a later one expires.
  if (platform::Clock::current().monotonicTime() <= expireTime_.load()) return;
  // Keep the monitor alive through the handler, which may drop the last owner.
  auto self = shared_from_this();
  // A copy, as a handler that calls stopMonitoring() clears expireBlock_ while it is still
  // running.
  auto handler = expireBlock_;
  if (handler) handler();
  stopMonitoring();
}

void QLocalSessionMonitor::pauseMonitoring() {
  runOnMainThread([this] {
    if (sessionTimer_) sessionTimer_->invalidate();
    sessionTimer_.reset();
  });
}

void QLocalSessionMonitor::resumeMonitoring() {
  runOnMainThread([this] {
    pauseMonitoring();
    std::weak_ptr<QLocalSessionMonitor> weak = weak_from_this();
    sessionTimer_ = platform::Timer::scheduledTimer(accuracy(), true, [weak](platform::Timer&) {
      if (auto self = weak.lock()) self->checkExpireTime();
    });
  });
}

void QLocalSessionMonitor::resumeIfPaused() {
  runOnMainThread([this] {
    // The handler test keeps a stopped monitor from starting again.
    if (!sessionTimer_ && expireBlock_) resumeMonitoring();
  });
}

void QLocalSessionMonitor::stopMonitoring() {
  runOnMainThread([this] {
    pauseMonitoring();
    NotificationCenter::defaultCenter().removeObserver(this);
    expireBlock_ = nullptr;
  });
}

void QLocalSessionMonitor::runOnMainThread(const std::function<void()>& block) { platform::runOnMainThread(block); }

}  // namespace quor
