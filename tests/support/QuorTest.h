#pragma once

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

namespace quor::testing {

// Called once by the test main: the test thread becomes the main thread, time is virtual.
void installTestEnvironment();

// Every test case starts from a fresh process state: virtual clock, empty run loop, no
// observers, default settings and device, every registered singleton reset, and its own
// empty app-home folder.
class QuorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves virtual time forward, running what falls due.
  void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
  // Runs what is already posted to the main queue.
  void drain() { platform::RunLoop::main().drain(); }
  // Runs main-queue work as it arrives (from other threads) until `done` or a real timeout.
  bool waitFor(const std::function<bool()>& done, double realTimeoutSeconds = 10) {
    return platform::RunLoop::main().runUntil(done, realTimeoutSeconds);
  }
  double now() const { return platform::Clock::current().monotonicTime(); }

  std::filesystem::path appHome;
};

}  // namespace quor::testing
