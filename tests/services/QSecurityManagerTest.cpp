/*
 * Checks how the shared security object guards a session: a token starts a timeout monitor, its
 * expiry signs the customer out, and device profiling supplies an id that is stored or cleared.
 * The monitor tests move the clock with advance and read the shared alert stack and token manager
 * for the effects. The profiling tests wait for completions and then empty the global queue,
 * because work may still be pending there.
 */
#include <atomic>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Settings.h"
#include "platform/ui/PresentedAlert.h"
#include "records/QLocalSessionMonitor.h"
#include "services/QSecurityManager.h"
#include "services/QTokenManager.h"
#include "services/QUrls.h"
#include "session/QSDKManager.h"
#include "tests/support/QuorTest.h"

namespace quor {
namespace {

class QSecurityManagerTest : public testing::QuorTest {
 protected:
  void SetUp() override {
    QuorTest::SetUp();
    security = QSecurityManager::sharedInstance();
    profiler = platform::DeviceProfiler::sharedProfiler();
  }
  std::shared_ptr<QSecurityManager> security;
  std::shared_ptr<platform::DeviceProfiler> profiler;
};

TEST_F(QSecurityManagerTest, TokenMonitorBeginsOnceExtendsAndStops) {
  security->setSessionId("T1");
  auto first = security->qTokenTimeoutMonitor();
  ASSERT_TRUE(first);
  advance(100);
  // Read before the same token is set again, since the monitor object is reused and its expiry
  // changes in place.
  double deadline = first->expireTime();
  security->setSessionId("T1");
  EXPECT_EQ(security->qTokenTimeoutMonitor(), first);
  EXPECT_GT(first->expireTime(), deadline) << "the same token again only extends";

  // A different token also keeps the running monitor; only clearing the token drops it, and the
  // next token then gets a new one.
  security->setSessionId("T2");
  EXPECT_EQ(security->qTokenTimeoutMonitor(), first);
  EXPECT_EQ(security->sessionId(), "T2");

  security->setSessionId(std::nullopt);
  EXPECT_FALSE(security->qTokenTimeoutMonitor());
  EXPECT_FALSE(first->sessionTimer()) << "the dropped monitor is stopped";
  EXPECT_FALSE(security->sessionId());

  security->setSessionId("T3");
  ASSERT_TRUE(security->qTokenTimeoutMonitor());
  EXPECT_NE(security->qTokenTimeoutMonitor(), first);
}

TEST_F(QSecurityManagerTest, TokenExpirySendsTheCustomerBackToSignIn) {
  QTokenManager::sharedInstance()->setAccessToken("A1");
  security->setSessionId("T1");
  // Two stretches of 479 add up to 958 without an expiry because the renewal between them restarts
  // the count. The further 31 make 510 since the renewal, which is past the limit.
  advance(479);
  security->setSessionId("T1");  // a renewal keeps it alive
  advance(479);
  EXPECT_TRUE(platform::AlertStack::shared().visible().empty());
  EXPECT_TRUE(QTokenManager::sharedInstance()->accessToken());
  advance(31);
  auto alerts = platform::AlertStack::shared().visible();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->alertTitle(), "Session Expired");
  EXPECT_EQ(alerts[0]->alertMessage(), "For security reasons, your session has timed out due to inactivity");
  EXPECT_EQ(alerts[0]->alertButtonTitles(), std::vector<std::string>{"OK"});
  EXPECT_FALSE(security->sessionId());
  EXPECT_FALSE(security->qTokenTimeoutMonitor());
  EXPECT_FALSE(QTokenManager::sharedInstance()->accessToken()) << "the previous customer's token is gone";
  // A long wait after the expiry must not raise a second alert, as no monitor is left to fire.
  advance(2000);
  EXPECT_EQ(platform::AlertStack::shared().visible().size(), 1u);
  security->setSessionId("T4");
  EXPECT_TRUE(security->qTokenTimeoutMonitor()) << "the next token begins a new monitor";
}

TEST_F(QSecurityManagerTest, ProfilingConfiguresOnceAndStoresEachRunsId) {
  platform::Settings::set(kSettingProfilingOrgId, "abcd1234");
  platform::Settings::set(kSettingProfilingHost, "h.example");
  profiler->setScriptedAnswer("S1", platform::kProfileStatusOK);
  // Atomic, because the completions may run on another thread than the one that waits.
  std::atomic<int> done{0};
  security->doThreatMetrixProfilingWithCompletion([&] { ++done; });
  security->doThreatMetrixProfilingWithCompletion([&] { ++done; });
  ASSERT_TRUE(waitFor([&] { return done == 2; }, 5));
  EXPECT_EQ(profiler->configureCount(), 1);
  EXPECT_EQ(profiler->profileRunCount(), 2);
  auto config = profiler->configuration();
  EXPECT_EQ(config.orgId, "abcd1234");
  EXPECT_EQ(config.fingerprintServer, "h.example");
  EXPECT_EQ(config.timeout, 10);
  EXPECT_TRUE(config.locationServices);
  EXPECT_EQ(config.locationAccuracy, 3000);
  // The delegate is held weakly and typed as the interface. The cast converts the object to that
  // same base, whose address can differ from that of the whole object.
  EXPECT_EQ(config.delegate.lock().get(), static_cast<platform::DeviceProfilerDelegate*>(security.get()));
  EXPECT_EQ(security->threatMetrixSessionId(), "S1");
  EXPECT_FALSE(security->missingThreatSessionId());
  platform::DispatchQueue::global().waitUntilIdle();
  EXPECT_TRUE(profiler->locationServicesPaused()) << "status 1 pauses location updates";
}

TEST_F(QSecurityManagerTest, AFailedRunClearsTheIdAndStillCompletes) {
  // An old id is put in place first, so that a failed run has something to clear.
  security->setThreatMetrixSessionId("OLD");
  profiler->setScriptedAnswer(std::nullopt, platform::kProfileStatusFailed);
  std::atomic<bool> done{false};
  security->doThreatMetrixProfilingWithCompletion([&] { done = true; });
  ASSERT_TRUE(waitFor([&] { return done.load(); }, 5));
  EXPECT_TRUE(security->missingThreatSessionId());
  // The queue is emptied before checking that nothing was paused, or a late pause would go
  // unnoticed.
  platform::DispatchQueue::global().waitUntilIdle();
  EXPECT_FALSE(profiler->locationServicesPaused());
}

}  // namespace
}  // namespace quor
