/*
 * Reports a simulated network state held in one process-wide switch. Status queries and change
 * notices depend on monitoring being on, while the switch itself can be read and set at any time.
 * The mutex guards the monitoring flag and the block; the switch is atomic and needs no lock.
 */
#include "platform/http/ReachabilityManager.h"

#include <atomic>

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetRegistry.h"

namespace quor::platform {

namespace {

std::atomic<bool> gOffline{false};

NetworkReachabilityStatus deviceStatus() {
  return gOffline ? NetworkReachabilityStatus::NotReachable : NetworkReachabilityStatus::ReachableViaWiFi;
}

}  // namespace

ReachabilityManager& ReachabilityManager::sharedManager() {
  // Never deleted, so the raw pointers held by the reset hook and by queued notices stay valid
  // until the process ends.
  static ReachabilityManager* instance = [] {
    auto* manager = new ReachabilityManager();
    // The test reset keeps the manager: it goes back online and stops monitoring.
    registerResetHook("ReachabilityManager", [manager] {
      gOffline = false;
      std::lock_guard lock(manager->mutex_);
      manager->monitoring_ = false;
      manager->block_ = nullptr;
    });
    return manager;
  }();
  return *instance;
}

NetworkReachabilityStatus ReachabilityManager::networkReachabilityStatus() const {
  std::lock_guard lock(mutex_);
  return monitoring_ ? deviceStatus() : NetworkReachabilityStatus::Unknown;
}

// Unknown counts as not reachable, so this is false until monitoring starts, even when the device
// is online.
bool ReachabilityManager::isReachable() const {
  const auto status = networkReachabilityStatus();
  return status == NetworkReachabilityStatus::ReachableViaWWAN || status == NetworkReachabilityStatus::ReachableViaWiFi;
}

bool ReachabilityManager::isReachableViaWWAN() const {
  return networkReachabilityStatus() == NetworkReachabilityStatus::ReachableViaWWAN;
}

bool ReachabilityManager::isReachableViaWiFi() const {
  return networkReachabilityStatus() == NetworkReachabilityStatus::ReachableViaWiFi;
}

void ReachabilityManager::startMonitoring() {
  {
    // The lock ends before notify, and a second start returns here without another notice.
    std::lock_guard lock(mutex_);
    if (monitoring_) return;
    monitoring_ = true;
  }
  notify();
}

void ReachabilityManager::stopMonitoring() {
  std::lock_guard lock(mutex_);
  monitoring_ = false;
}

void ReachabilityManager::setReachabilityStatusChangeBlock(StatusBlock block) {
  std::lock_guard lock(mutex_);
  block_ = std::move(block);
}

void ReachabilityManager::notify() {
  // The task checks monitoring when it runs, so a notice queued before stopMonitoring is dropped
  // if it runs afterwards.
  DispatchQueue::main().async([this] {
    StatusBlock block;
    {
      std::lock_guard lock(mutex_);
      if (!monitoring_) return;
      // The block is copied and called without the lock, so it may call back into this manager
      // without deadlock on the non-recursive mutex.
      block = block_;
    }
    // The status is read at delivery, so two quick changes can both report the final state.
    if (block) block(deviceStatus());
  });
}

void ReachabilityManager::setDeviceOffline(bool offline) {
  // The exchange sets and compares in one step, so setting the same value again sends no notice.
  if (gOffline.exchange(offline) == offline) return;
  sharedManager().notify();
}

bool ReachabilityManager::isDeviceOffline() { return gOffline; }

}  // namespace quor::platform
