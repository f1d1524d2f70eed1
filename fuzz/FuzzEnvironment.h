#pragma once

#include <unistd.h>

#include <string>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/http/ReachabilityManager.h"

namespace quor::fuzzing {

// Once per process, before the first input: the fuzzing thread is the main thread, whatever the
// code under test stores goes to a memory-backed app home (flushing files to a disk would be most
// of the time spent per input), and the device is offline, so no input sends a request or looks
// up a name: a target runs the same on a machine without a network.
inline void prepareOfflineProcess() {
  static const bool prepared = [] {
    platform::RunLoop::main().bindToCurrentThread();
    platform::Settings::set("APP_HOME", "/dev/shm/quor-fuzz-" + std::to_string(::getpid()));
    platform::ReachabilityManager::setDeviceOffline(true);
    return true;
  }();
  (void)prepared;
}

}  // namespace quor::fuzzing
