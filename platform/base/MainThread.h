#pragma once

#include <cassert>

#include "platform/base/RunLoop.h"

// Checks a "main thread only" contract at the entry point that states it: screens (life cycle and
// actions) and the managers documented as main-thread. Active in Debug builds (the sanitizer
// build, so CI catches a call from another thread); compiled out with NDEBUG.
#define QUOR_ASSERT_MAIN_THREAD() assert(::quor::platform::isMainThread() && "main thread only")
