#pragma once

namespace quor {

// Records an uncaught exception for the next run. Minimal for now: installing keeps a flag.
class QuorUncaughtExceptionHandler {
 public:
  static void install();
  static bool isInstalled();
};

}  // namespace quor
