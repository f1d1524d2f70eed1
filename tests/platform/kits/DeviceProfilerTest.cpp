/*
 * Requests device profiles and checks what comes back, on which thread, and when. run starts a
 * request whose callback adds to answers under the mutex, and settle polls count until enough have
 * arrived. Tests read answers without the lock, so they must do so only after settle has seen
 * every answer they asked for.
 */
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/DeviceProfiler.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

class DeviceProfilerTest : public testing::QuorTest {
 protected:
  struct Answer {
    nlohmann::json result;
    bool onMainThread = true;
  };
  void run() {
    profiler->doProfileRequest([this](const nlohmann::json& result) {
      std::lock_guard lock(mutex);
      answers.push_back({result, isMainThread()});
    });
  }
  // Takes the lock because callbacks add answers from a background thread while the test is
  // polling.
  std::size_t count() {
    std::lock_guard lock(mutex);
    return answers.size();
  }
  bool settle(std::size_t n) {
    return waitFor([&] { return count() >= n; }, 5);
  }

  std::shared_ptr<DeviceProfiler> profiler = DeviceProfiler::sharedProfiler();
  std::mutex mutex;
  std::vector<Answer> answers;
};

TEST_F(DeviceProfilerTest, ConfiguredOnceAndAnswersOnABackgroundThreadWithARandomId) {
  DeviceProfilerConfig config;
  config.orgId = "abcd1234";
  config.timeout = 10;
  EXPECT_TRUE(profiler->configure(config));
  config.orgId = "other";
  // The first configuration wins: a second one returns false and leaves the organisation id as it
  // was.
  EXPECT_FALSE(profiler->configure(config));
  EXPECT_EQ(profiler->configuration().orgId, "abcd1234");

  run();
  run();
  ASSERT_TRUE(settle(2));
  for (const auto& a : answers) {
    EXPECT_FALSE(a.onMainThread);
    EXPECT_EQ(a.result[kProfilerProfileStatus], kProfileStatusOK);
    EXPECT_EQ(a.result[kProfilerSessionId].get<std::string>().size(), 32u);
  }
  EXPECT_NE(answers[0].result[kProfilerSessionId], answers[1].result[kProfilerSessionId]);
}

TEST_F(DeviceProfilerTest, ScriptedAnswersAndTheTimeOutAlwaysCallBack) {
  struct Case {
    std::optional<std::string> id;
    int status;
    double delay;
    std::optional<std::string> expectedId;
    int expectedStatus;
    double expectedAfter;
  };
  // In the last row the answer would take 60 s, but the time-out of 10 s comes first, so the
  // scripted id is dropped and the status says timed out.
  const Case cases[] = {
      {"S1", kProfileStatusOK, 2, "S1", kProfileStatusOK, 2},
      {std::nullopt, kProfileStatusFailed, 0, std::nullopt, kProfileStatusFailed, 0},
      {"S2", kProfileStatusOK, 60, std::nullopt, kProfileStatusTimedOut, 10},  // never later than the time-out
  };
  DeviceProfilerConfig config;
  config.timeout = 10;
  profiler->configure(config);
  for (const auto& c : cases) {
    // No lock is needed, since the previous round's only answer has already settled.
    answers.clear();
    profiler->setScriptedAnswer(c.id, c.status);
    profiler->setDelay(c.delay);
    run();
    if (c.expectedAfter > 0) {
      // Stops half a second short, at 9.5 s for the time-out row, and lets background work finish.
      // A count of 0 then means that no answer was due, not that one was still on its way. The
      // last 0.5 s makes it due.
      advance(c.expectedAfter - 0.5);
      DispatchQueue::global().waitUntilIdle();
      EXPECT_EQ(count(), 0u);
      advance(0.5);
    }
    ASSERT_TRUE(settle(1));
    const auto& r = answers[0].result;
    EXPECT_EQ(r[kProfilerProfileStatus], c.expectedStatus);
    if (c.expectedId) {
      EXPECT_EQ(r[kProfilerSessionId], *c.expectedId);
    } else {
      // Without an id the key is missing altogether, not present with a null value.
      EXPECT_FALSE(r.contains(kProfilerSessionId));
    }
  }
}

TEST_F(DeviceProfilerTest, LocationUpdatesCanBePaused) {
  EXPECT_FALSE(profiler->locationServicesPaused());
  profiler->pauseLocationServices(true);
  EXPECT_TRUE(profiler->locationServicesPaused());
}

}  // namespace
}  // namespace quor::platform
