/*
 * Runs a session monitor on simulated time and records when its expiration handler is called. The
 * monitor looks at its deadline from a timer, so expiry is noticed at the first check past the
 * deadline: with the default interval of 480 seconds and accuracy of 30, that is up to 30 seconds
 * late. Application notifications are posted by hand to suspend and resume the checks.
 */
#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Timer.h"
#include "records/QLocalSessionMonitor.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class QLocalSessionMonitorTest : public testing::QuorTest {
 protected:
  void begin() {
    start = now();
    // Each run of the handler appends the seconds since begin(), so the size of fired tells how
    // often it ran and the values tell when.
    extend = monitor->beginMonitoringWithExpirationHandler([this] { fired.push_back(now() - start); });
  }
  void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

  std::shared_ptr<QLocalSessionMonitor> monitor = QLocalSessionMonitor::create();
  QLocalSessionMonitor::ExtensionBlock extend;
  std::vector<double> fired;
  double start = 0;
};

TEST_F(QLocalSessionMonitorTest, FiresOnceAtTheFirstCheckAfterTheDeadline) {
  begin();
  advance(480);
  EXPECT_TRUE(fired.empty()) << "a deadline reached exactly is not yet expired";
  // The check at 480 finds the deadline reached but not passed, so the next one, at most 30
  // seconds later, fires.
  advance(30);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_GT(fired[0], 480);
  EXPECT_LE(fired[0], 510);
  advance(3000);
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(monitor->sessionTimer(), nullptr);
  EXPECT_FALSE(monitor->expireBlock());
}

TEST_F(QLocalSessionMonitorTest, ExtensionMovesTheDeadline) {
  begin();
  advance(400);
  // An extension counts from the moment it is called: 400 + 480 = 880, not 480 + 480 = 960. The
  // next advance stops exactly on 880, where nothing may fire yet.
  extend();
  advance(480);
  EXPECT_TRUE(fired.empty());
  advance(30);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_GT(fired[0], 880);
  EXPECT_LE(fired[0], 910);
}

TEST_F(QLocalSessionMonitorTest, WallClockChangesHaveNoEffect) {
  begin();
  auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::Clock::current());
  ASSERT_TRUE(clock);
  // Measured by wall time, this jump would expire the session at once and the later step back
  // would postpone it. Only the 300 + 170 = 470 elapsed seconds count, and 40 more pass the
  // deadline.
  clock->setWallTime(clock->wallTime() + 100000);
  advance(300);
  clock->setWallTime(clock->wallTime() - 200000);
  advance(170);
  EXPECT_TRUE(fired.empty());
  advance(40);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(QLocalSessionMonitorTest, BackgroundTimeCountsAndTheFirstCheckAfterReturnFires) {
  begin();
  advance(10);
  post(platform::kApplicationWillResignActiveNotification);
  post(platform::kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(monitor->sessionTimer(), nullptr);
  advance(600);
  EXPECT_TRUE(fired.empty()) << "no check runs while the app is away";
  // By now 610 seconds have passed, well beyond the deadline, but returning does not fire by
  // itself. Checking starts over with a full 30-second wait.
  post(platform::kApplicationWillEnterForegroundNotification);
  post(platform::kApplicationDidBecomeActiveNotification);
  advance(29);
  EXPECT_TRUE(fired.empty());
  advance(1);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(QLocalSessionMonitorTest, AnInactiveOnlyInterruptionDoesNotSwitchTheTimeoutOff) {
  begin();
  advance(100);
  post(platform::kApplicationWillResignActiveNotification);
  advance(5);
  post(platform::kApplicationDidBecomeActiveNotification);
  // The total is 585 seconds. A deadline restarted on return would be 105 + 480 = 585, reached but
  // not passed, so the firing also shows that the interruption did not move it.
  advance(480);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(QLocalSessionMonitorTest, BeginAgainReplacesTimerAndHandler) {
  int first = 0, second = 0;
  monitor->beginMonitoringWithExpirationHandler([&] { ++first; });
  // Held to verify that the replaced timer is invalidated, not merely forgotten, as it could
  // otherwise go on checking.
  auto oldTimer = monitor->sessionTimer();
  advance(100);
  monitor->beginMonitoringWithExpirationHandler([&] { ++second; });
  EXPECT_FALSE(oldTimer->isValid());
  EXPECT_NE(monitor->sessionTimer(), oldTimer);
  advance(1000);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(QLocalSessionMonitorTest, ExtensionAfterStopRunsNothing) {
  begin();
  monitor->stopMonitoring();
  double before = monitor->expireTime();
  // Time has to pass before the extension, or the new deadline would equal the old one. The
  // extension updates expireTime but must not start a timer again.
  advance(10);
  extend();
  EXPECT_GT(monitor->expireTime(), before);
  EXPECT_EQ(monitor->sessionTimer(), nullptr);
  advance(2000);
  EXPECT_TRUE(fired.empty());
}

TEST_F(QLocalSessionMonitorTest, DefaultsAndTheExtensionBlockKeepsTheMonitorAlive) {
  EXPECT_EQ(monitor->expireInterval(), 480);
  EXPECT_EQ(monitor->accuracy(), 30);
  begin();
  std::weak_ptr<QLocalSessionMonitor> weak = monitor;
  // From here the test itself holds the monitor only through extend, and monitoring continues to
  // its normal expiry.
  monitor.reset();
  EXPECT_FALSE(weak.expired());
  advance(520);
  EXPECT_EQ(fired.size(), 1u);
}

}  // namespace
}  // namespace quor
