#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace quor::platform {

// What the process-wide handler receives about an exception nobody caught.
struct UncaughtException {
  std::string name;    // a NamedException's name; else the exception's type ("std::runtime_error")
  std::string reason;  // its reason / what()
  std::vector<std::string> callStackSymbols;
  std::vector<std::uintptr_t> callStackReturnAddresses;
};

// The platform's process-wide uncaught-exception handler. Once a handler is set, an exception
// that escapes any thread reaches it (through std::terminate) before the process ends as usual.
class ExceptionCapture {
 public:
  using Handler = std::function<void(const UncaughtException&)>;

  // Replaces the handler (whichever was set last is in force); an empty one removes it.
  static void setUncaughtExceptionHandler(Handler handler);
  static bool hasUncaughtExceptionHandler();
  // The handler in force (empty when none), so that a new one can keep it behind itself.
  static Handler uncaughtExceptionHandler();

  // Describes an exception as the handler sees it.
  static UncaughtException describe(std::exception_ptr exception);
  // Hands an exception to the handler exactly as an uncaught one would be, without ending the
  // process. Returns false when no handler is set.
  static bool deliver(std::exception_ptr exception);
  // Raises a NamedException and delivers it as if nobody had caught it; the crash recorder's
  // tests use this in place of a real crash.
  static bool simulateUncaughtException(const std::string& name, const std::string& reason);
};

}  // namespace quor::platform
