#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Error.h"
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

// The error's code, 0 when there is none.
inline long codeOf(const std::optional<platform::Error>& error) { return error ? error->code() : 0; }

// A file's permission bits.
inline mode_t modeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

}  // namespace quor::testing
