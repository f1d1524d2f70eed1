/*
 * Checks the main run loop and what is built on it: queues, timers, notifications and settings.
 * Delayed work runs on a virtual clock that moves when a case calls advance(), so hours pass at
 * once and the order is exact. Work from real threads reaches the main thread as posted blocks,
 * and these run only while the main thread turns its loop, through waitFor(), waitUntilIdle() or
 * run(). A case therefore has to turn the loop before it joins a worker that waits for an answer.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Timer.h"
#include "tests/support/QuorTest.h"

namespace quor::platform {
namespace {

using testing::QuorTest;
using RunLoopTest = QuorTest;

TEST_F(RunLoopTest, DelaysAndTimersRunInTimeOrderOnTheVirtualClock) {
  std::vector<std::string> order;
  double start = now();
  DispatchQueue::main().after(0.3, [&] { order.push_back("0.3"); });
  DispatchQueue::main().after(0.1, [&] {
    order.push_back("0.1");
    // Work scheduled inside the window runs within the same advance, in its place.
    DispatchQueue::main().after(0.1, [&] { order.push_back("0.2 from 0.1"); });
  });
  auto timer = Timer::scheduledTimer(0.25, false, [&](Timer&) { order.push_back("timer 0.25"); });
  DispatchQueue::main().async([&] { order.push_back("async"); });

  // The end of the window counts: the block added at 0.1 for 0.1 later is due at 0.2 and still
  // runs in this call.
  advance(0.2);
  EXPECT_EQ(order, (std::vector<std::string>{"async", "0.1", "0.2 from 0.1"}));
  advance(0.2);
  EXPECT_EQ(order, (std::vector<std::string>{"async", "0.1", "0.2 from 0.1", "timer 0.25", "0.3"}));
  EXPECT_DOUBLE_EQ(now(), start + 0.4);
  // A timer that does not repeat becomes invalid once it has fired.
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, BlocksSeeTheClockAtTheirDueTime) {
  double start = now();
  std::vector<double> seen;
  // The blocks run long after d is gone; they may capture by reference because they use only seen
  // and start.
  for (double d : {2.0, 0.5, 1.0}) DispatchQueue::main().after(d, [&] { seen.push_back(now() - start); });
  // One jump of five seconds, yet the clock must stop at 0.5, 1 and 2 on the way instead of
  // showing 5 to all three blocks.
  advance(5);
  EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 2.0}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachPeriodAndCanInvalidateItselfFromItsAction) {
  int fired = 0;
  std::weak_ptr<Timer> weak;
  {
    auto timer = Timer::scheduledTimer(30, true, [&](Timer& t) {
      // The timer ends itself from inside its own action, so the loop must not schedule it again
      // afterwards.
      if (++fired == 3) t.invalidate();
    });
    weak = timer;
  }
  // The run loop keeps the scheduled timer alive with no other owner.
  advance(89);
  // Due at 30 and 60; the third firing at 90 is still one second away.
  EXPECT_EQ(fired, 2);
  advance(1000);
  EXPECT_EQ(fired, 3);
  // After invalidation the loop has let go of the timer, so nothing owns it any more.
  EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, InvalidatedTimerNeverFiresAndCancelledBlockNeverRuns) {
  bool fired = false, ran = false;
  auto timer = Timer::scheduledTimer(1, false, [&](Timer&) { fired = true; });
  auto id = RunLoop::main().schedule(1, [&] { ran = true; });
  timer->invalidate();
  RunLoop::main().cancel(id);
  advance(2);
  EXPECT_FALSE(fired);
  EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, RunOnMainThreadFromAWorkerWaitsForTheMainThread) {
  std::atomic<bool> workerDone{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    EXPECT_FALSE(isMainThread());
    runOnMainThread([&] { ranOn = std::this_thread::get_id(); });
    workerDone = true;
  });
  // The worker is blocked until the main thread runs its block, so the loop has to turn here.
  // Calling join() first would leave each thread waiting for the other.
  EXPECT_TRUE(waitFor([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  bool inlineRun = false;
  runOnMainThread([&] { inlineRun = true; });
  EXPECT_TRUE(inlineRun);  // on the main thread it runs at once
}

TEST_F(RunLoopTest, GlobalQueueWorkHandsItsResultBackToTheMainQueue) {
  std::atomic<int> done{0};
  for (int i = 0; i < 20; ++i) {
    // Checks made on pool threads are counted in an atomic, and the wait below ends only when all
    // 20 answers have run on the main thread.
    DispatchQueue::global().async([&] {
      EXPECT_FALSE(isMainThread());
      DispatchQueue::main().async([&] {
        EXPECT_TRUE(isMainThread());
        ++done;
      });
    });
  }
  EXPECT_TRUE(waitFor([&] { return done == 20; }));
}

// A worker that blocks until the main queue answers (a synchronous lookup) must not deadlock a
// main thread that waits for the pool to settle.
TEST_F(RunLoopTest, WaitingForTheGlobalQueueOnTheMainThreadKeepsTheMainQueueRunning) {
  std::atomic<bool> answered{false};
  DispatchQueue::global().async([&] {
    std::promise<void> reply;
    DispatchQueue::main().async([&] { reply.set_value(); });
    reply.get_future().wait();
    answered = true;
  });
  DispatchQueue::global().waitUntilIdle();
  EXPECT_TRUE(answered);
}

TEST_F(RunLoopTest, PostsAnsweredAtOnceOrAfterAPauseAreAllRunInOrder) {
  // The loop watches for posts when they have been coming quickly and sleeps when they have
  // not; a worker that answers each block at once, with an occasional pause, moves it between
  // the two many times.
  constexpr int kRounds = 2000;
  std::atomic<int> ran{0};
  // Needs no lock: the blocks fill it on the main thread, which reads it after the worker has been
  // joined.
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      while (ran.load() < i) std::this_thread::yield();
      // Pauses five times in 2000 rounds, first at i = 399.
      if (i % 400 == 399) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // i is captured by value, because the worker's loop may have moved on by the time the block
      // runs.
      RunLoop::main().post([&, i] {
        order.push_back(i);
        ++ran;
      });
    }
  });
  EXPECT_TRUE(waitFor([&] { return ran.load() == kRounds; }));
  worker.join();
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(order[i], i);

  // run() watching for posts still returns when a worker stops it.
  std::thread stopper([&] {
    for (int i = 0; i < 100; ++i) RunLoop::main().post([&] { ++ran; });
    // Posted after the 100 blocks and run in order, so the loop stops only when they are done and
    // the count ends at 2100.
    RunLoop::main().post([] { RunLoop::main().stop(); });
  });
  RunLoop::main().run();
  stopper.join();
  EXPECT_EQ(ran.load(), kRounds + 100);
}

TEST_F(RunLoopTest, WallClockChangesLeaveTheMonotonicClockAlone) {
  // Works because the fixture's clock is virtual; with another clock the cast to a reference would
  // throw.
  auto& clock = dynamic_cast<VirtualClock&>(Clock::current());
  double mono = clock.monotonicTime();
  // Sets the wall clock one day ahead, as a user changing the date would.
  clock.setWallTime(clock.wallTime() + 86400);
  EXPECT_DOUBLE_EQ(clock.monotonicTime(), mono);
  advance(10);
  EXPECT_DOUBLE_EQ(clock.monotonicTime(), mono + 10);
}

using NotificationCenterTest = QuorTest;

TEST_F(NotificationCenterTest, DeliversByNameAndSenderAndStopsAfterRemoval) {
  auto& center = NotificationCenter::defaultCenter();
  int a = 0, b = 0, filtered = 0;
  int sender = 0, other = 0;
  // An observer is known by an address, and the counters serve for that here. They must stay in
  // place until their registrations are gone or no longer used.
  center.addObserver(&a, "N", [&](const Notification& n) {
    ++a;
    // Later posts carry no "k", so the pointer can be null and has to be tested.
    if (const int* v = n.value<int>("k")) {
      EXPECT_EQ(*v, 7);
    }
  });
  center.addObserver(&b, "N", [&](const Notification&) { ++b; });
  center.addObserver(&b, "M", [&](const Notification&) { ++b; });
  center.addObserver(
      &filtered, "N", [&](const Notification&) { ++filtered; }, &sender);

  center.post("N", &other, {{"k", 7}});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(filtered, 0);
  center.post("N", &sender);
  EXPECT_EQ(filtered, 1);

  center.removeObserver(&b, "N");
  center.post("N");
  center.post("M");
  // Two from the posts of N before the removal and one from M; the post of N after it adds
  // nothing.
  EXPECT_EQ(b, 3);
  // Without a name, the observer's remaining registrations all go.
  center.removeObserver(&b);
  center.post("M");
  EXPECT_EQ(b, 3);
  EXPECT_FALSE(center.isObserving(&b, "M"));
}

TEST_F(NotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalled) {
  auto& center = NotificationCenter::defaultCenter();
  int first = 0, second = 0;
  center.addObserver(&first, "N", [&](const Notification&) {
    ++first;
    // The first observer is called before the second, so this removal comes after the post has
    // begun but before the second one's turn.
    center.removeObserver(&second);
  });
  center.addObserver(&second, "N", [&](const Notification&) { ++second; });
  center.post("N");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

using SettingsTest = QuorTest;

TEST_F(SettingsTest, OverrideWinsOverEnvironmentWhichWinsOverFallback) {
  EXPECT_EQ(Settings::get("TEST_ONLY_VALUE", "fallback"), "fallback");
  // The environment name is the setting's name with QUOR_ in front.
  setenv("QUOR_TEST_ONLY_VALUE", "env", 1);
  EXPECT_EQ(Settings::get("TEST_ONLY_VALUE", "fallback"), "env");
  Settings::set("TEST_ONLY_VALUE", "code");
  EXPECT_EQ(Settings::get("TEST_ONLY_VALUE"), "code");
  // Drops only the override, so the environment value shows through again.
  Settings::clear("TEST_ONLY_VALUE");
  EXPECT_EQ(Settings::get("TEST_ONLY_VALUE"), "env");
  // The environment belongs to the process, so the variable would otherwise remain for later
  // tests.
  unsetenv("QUOR_TEST_ONLY_VALUE");
}

}  // namespace
}  // namespace quor::platform
