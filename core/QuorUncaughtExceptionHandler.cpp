/*
 * Keeps one process-wide installed flag, atomic so that threads may set and read it at once.
 */
#include "core/QuorUncaughtExceptionHandler.h"

#include <atomic>

namespace quor {

namespace {
std::atomic<bool> installed{false};
}

void QuorUncaughtExceptionHandler::install() { installed = true; }

bool QuorUncaughtExceptionHandler::isInstalled() { return installed; }

}  // namespace quor
