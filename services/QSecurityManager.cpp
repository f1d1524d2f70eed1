/*
 * Runs device profiling and follows the life of the server session token. A profile run starts in
 * doThreatMetrixProfilingWithCompletion and ends in a callback that stores the id before it tells
 * the caller. A first token given to setSessionId starts a monitor, whose expiry sends the
 * customer to sign-in and then brings up the alert. The id and the token are written under one
 * mutex; the profile request and the monitor calls are made with it released, because std::mutex
 * cannot be locked twice by the same thread.
 */
#include "services/QSecurityManager.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Singleton.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QLocalSessionMonitor.h"
#include "records/QSessionController.h"
#include "services/QUrls.h"
#include "text/QLocalizedString.h"

namespace quor {

std::shared_ptr<QSecurityManager> QSecurityManager::sharedInstance() {
  // The test reset keeps the instance and clears its state.
  static platform::SingletonSlot<QSecurityManager> slot("QSecurityManager", [](auto& s) {
    auto current = s.current();
    if (!current) return;
    std::shared_ptr<QLocalSessionMonitor> monitor;
    {
      std::lock_guard lock(current->mutex_);
      current->profile_.reset();
      current->threatMetrixSessionId_.reset();
      // The monitor is only moved out here and is stopped after the lock is released, so whatever
      // stopping it sets off can still take the mutex.
      monitor = std::move(current->qTokenTimeoutMonitor_);
      current->extensionBlock_ = nullptr;
      current->sessionId_.reset();
    }
    if (monitor) monitor->stopMonitoring();
  });
  // The constructor is private, which rules out std::make_shared; the shared_ptr made here is also
  // what lets shared_from_this work later.
  return slot.get([] { return std::shared_ptr<QSecurityManager>(new QSecurityManager()); });
}

void QSecurityManager::doThreatMetrixProfilingWithCompletion(Completion completion) {
  std::shared_ptr<platform::DeviceProfiler> profiler;
  {
    std::lock_guard lock(mutex_);
    // The profiler doubles as the "already configured" mark: later runs skip the block and reuse
    // the same settings until a reset clears it.
    if (!profile_) {
      profile_ = platform::DeviceProfiler::sharedProfiler();
      platform::DeviceProfilerConfig config;
      config.orgId = QProfilingOrgId();
      config.fingerprintServer = QProfilingHost();
      config.delegate = std::static_pointer_cast<platform::DeviceProfilerDelegate>(shared_from_this());
      config.timeout = 10;
      config.locationServices = true;
      config.locationAccuracy = platform::kLocationAccuracyThreeKilometers;
      profile_->configure(config);
    }
    // A local copy keeps the profiler usable once the lock is gone, even if a reset clears the
    // member in between.
    profiler = profile_;
  }
  // The callback holds the manager weakly, so a pending run does not keep it alive, but owns the
  // profiler, which it needs at the end.
  std::weak_ptr<QSecurityManager> weak = weak_from_this();
  profiler->doProfileRequest([weak, profiler, completion = std::move(completion)](const nlohmann::json& result) {
    auto self = weak.lock();
    if (!self) return;
    std::optional<std::string> id;
    if (auto it = result.find(platform::kProfilerSessionId); it != result.end() && it->is_string()) {
      id = it->get<std::string>();
    }
    // Stored before the completion runs, so the caller can read the new id there. A result without
    // a text id stores an absent one, which replaces the id of an earlier run.
    self->setThreatMetrixSessionId(id);
    if (completion) completion();
    auto status = result.find(platform::kProfilerProfileStatus);
    if (status != result.end() && status->is_number_integer() && status->get<int>() == 1) {
      profiler->pauseLocationServices(true);
    }
  });
}

bool QSecurityManager::missingThreatSessionId() const {
  std::lock_guard lock(mutex_);
  return !threatMetrixSessionId_.has_value();
}

std::shared_ptr<platform::DeviceProfiler> QSecurityManager::profile() const {
  std::lock_guard lock(mutex_);
  return profile_;
}

std::optional<std::string> QSecurityManager::threatMetrixSessionId() const {
  std::lock_guard lock(mutex_);
  return threatMetrixSessionId_;
}

void QSecurityManager::setThreatMetrixSessionId(std::optional<std::string> id) {
  std::lock_guard lock(mutex_);
  threatMetrixSessionId_ = std::move(id);
}

std::optional<std::string> QSecurityManager::sessionId() const {
  std::lock_guard lock(mutex_);
  return sessionId_;
}

void QSecurityManager::setSessionId(const std::optional<std::string>& token) {
  // Comes before the comparison so that a repeated token still counts as activity: setting "A"
  // twice extends the deadline the second time and changes nothing else.
  if (extensionBlock_) extensionBlock_();
  if (sessionId_ == token) return;
  {
    std::lock_guard lock(mutex_);
    sessionId_ = token;
  }
  if (token) {
    // A token that replaces another keeps the running monitor; only the step from no monitor to a
    // token creates one. The handler holds the manager weakly, since the manager owns the monitor
    // and a strong reference would form a cycle.
    if (!qTokenTimeoutMonitor_) {
      qTokenTimeoutMonitor_ = QLocalSessionMonitor::create();
      std::weak_ptr<QSecurityManager> weak = weak_from_this();
      extensionBlock_ = qTokenTimeoutMonitor_->beginMonitoringWithExpirationHandler([weak] {
        if (auto self = weak.lock()) self->tokenMonitorExpired();
      });
    }
  } else if (qTokenTimeoutMonitor_) {
    // The member is emptied before the monitor is stopped, so code reached from stopMonitoring
    // already finds no monitor here.
    auto monitor = std::move(qTokenTimeoutMonitor_);
    qTokenTimeoutMonitor_.reset();
    monitor->stopMonitoring();
  }
}

void QSecurityManager::tokenMonitorExpired() {
  QSessionController::sharedInstance()->kickUserToSignIn();
  presentSessionExpiredAlert();
}

void QSecurityManager::presentSessionExpiredAlert() { showSessionExpiredAlertOnce(); }

void showSessionExpiredAlertOnce() {
  const std::string title = QLocalizedString::localizedStringForKey(QSecurityManager::kSessionExpiredTitle);
  const std::string message = QLocalizedString::localizedStringForKey(QSecurityManager::kSessionExpiredMessage);
  for (const auto& shown : platform::AlertStack::shared().visible()) {
    // Title and message must both match, in their localized form, so another alert that shares
    // only the title does not suppress this one.
    if (shown->alertTitle() == title && shown->alertMessage() == message) return;
  }
  const std::string button = QLocalizedString::localizedStringForKey(QSecurityManager::kSessionExpiredButton);
  std::make_shared<platform::AlertView>(title, message, std::weak_ptr<platform::AlertViewDelegate>(), button)->show();
}

}  // namespace quor
