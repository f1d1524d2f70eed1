/*
 * Switches the device offline and back and checks which status changes reach the registered
 * handler. Monitoring reports the present state first, then real changes only. Reports wait on the
 * main queue until drain runs them, so every switch is followed by a drain before the results are
 * read.
 */
#include <gtest/gtest.h>

#include "platform/http/ReachabilityManager.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

using ReachabilityManagerTest = testing::QuorTest;

TEST_F(ReachabilityManagerTest, MonitoringReportsTheDeviceSwitchOnTheMainQueue) {
  auto& reachability = ReachabilityManager::sharedManager();
  EXPECT_EQ(reachability.networkReachabilityStatus(), NetworkReachabilityStatus::Unknown);
  std::vector<NetworkReachabilityStatus> seen;
  reachability.setReachabilityStatusChangeBlock([&](NetworkReachabilityStatus s) {
    EXPECT_TRUE(isMainThread());
    seen.push_back(s);
  });
  reachability.startMonitoring();
  drain();
  EXPECT_TRUE(reachability.isReachableViaWiFi());

  ReachabilityManager::setDeviceOffline(true);
  ReachabilityManager::setDeviceOffline(true);  // no change, no report
  drain();
  EXPECT_FALSE(reachability.isReachable());
  ReachabilityManager::setDeviceOffline(false);
  drain();
  EXPECT_EQ(seen, (std::vector<NetworkReachabilityStatus>{NetworkReachabilityStatus::ReachableViaWiFi,
                                                          NetworkReachabilityStatus::NotReachable,
                                                          NetworkReachabilityStatus::ReachableViaWiFi}));
  // Once monitoring has stopped, the offline switch below must not add a fourth report to the
  // three already seen.
  reachability.stopMonitoring();
  ReachabilityManager::setDeviceOffline(true);
  drain();
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace quor::platform
