#pragma once

#include <functional>
#include <mutex>

namespace quor::platform {

enum class NetworkReachabilityStatus { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// Whether the device can reach the network. The device is online (over Wi-Fi) unless a test or
// the demo switches it offline; while offline every request fails at once with
// kURLErrorNotConnectedToInternet without being sent. As on the platform, the status reads Unknown until monitoring
// starts.
class ReachabilityManager {
 public:
  using StatusBlock = std::function<void(NetworkReachabilityStatus)>;

  static ReachabilityManager& sharedManager();

  NetworkReachabilityStatus networkReachabilityStatus() const;
  bool isReachable() const;
  bool isReachableViaWWAN() const;
  bool isReachableViaWiFi() const;

  // While monitoring, the block runs on the main queue with the current status at start and
  // after every change.
  void startMonitoring();
  void stopMonitoring();
  void setReachabilityStatusChangeBlock(StatusBlock block);

  // The device's network switch.
  static void setDeviceOffline(bool offline);
  static bool isDeviceOffline();

 private:
  ReachabilityManager() = default;
  void notify();

  mutable std::mutex mutex_;
  bool monitoring_ = false;
  StatusBlock block_;
};

}  // namespace quor::platform
