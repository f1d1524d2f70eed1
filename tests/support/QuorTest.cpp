/*
 * Gives each test case clean process-wide state and a temporary home folder, then removes both
 * afterwards. Background work is waited for before shared state is reset, in setup and teardown
 * alike, since a late task could write into state already cleared.
 */
#include "tests/support/QuorTest.h"

#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/base/Device.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetRegistry.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"

namespace quor::testing {

void installTestEnvironment() {
  platform::RunLoop::main().bindToCurrentThread();
  platform::Clock::install(std::make_shared<platform::VirtualClock>());
}

void QuorTest::SetUp() {
  // Background work of an earlier case must not leak into this one.
  platform::DispatchQueue::global().waitUntilIdle();
  platform::RunLoop::main().bindToCurrentThread();
  platform::RunLoop::main().reset();
  platform::Clock::install(std::make_shared<platform::VirtualClock>());
  platform::NotificationCenter::defaultCenter().reset();
  platform::Settings::clearAll();
  platform::Device::resetProfile();

  // `mkdtemp` rewrites the X's in this buffer, so it must be a mutable string. On failure
  // `appHome` stays empty.
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-test-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) appHome = made;
  platform::Settings::set("APP_HOME", appHome.string());
  // Runs after APP_HOME is set, so anything the resets read finds this case's folder.
  platform::resetAllForTests();
}

void QuorTest::TearDown() {
  platform::DispatchQueue::global().waitUntilIdle();
  // Finished background work may have posted to the main queue; that runs before the singletons
  // are reset.
  platform::RunLoop::main().drain();
  platform::resetAllForTests();
  platform::RunLoop::main().reset();
  platform::NotificationCenter::defaultCenter().reset();
  // With an error code `remove_all` reports failure without throwing, so a leftover folder does
  // not fail the test.
  std::error_code ignored;
  if (!appHome.empty()) std::filesystem::remove_all(appHome, ignored);
}

}  // namespace quor::testing
