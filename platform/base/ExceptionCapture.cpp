/*
 * Keeps one process-wide handler and gives it a description of an exception that reached
 * std::terminate. The first call that sets a handler also installs the terminate hook. The hook
 * and the simulated crash both go through deliver, which copies the handler out of its
 * mutex-guarded slot and passes it what describe builds. On the terminate path, control then moves
 * on to the terminate handler that was in place before, and the process aborts.
 */
#include "platform/base/ExceptionCapture.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "platform/base/NamedException.h"
#include "platform/base/ResetRegistry.h"

namespace quor::platform {

namespace {

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

ExceptionCapture::Handler& handlerSlot() {
  static ExceptionCapture::Handler handler;
  return handler;
}

std::terminate_handler previousTerminate = nullptr;
std::atomic<bool> inTerminate{false};

// Turns a type's ABI name into source form, so "St13runtime_error" gives "std::runtime_error". The
// ABI call allocates its result with malloc, hence std::free as the deleter; a name it cannot read
// comes back unchanged.
std::string demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

void onTerminate() {
  // A second failure inside the handler must not loop.
  if (!inTerminate.exchange(true)) {
    if (auto current = std::current_exception()) ExceptionCapture::deliver(current);
  }
  if (previousTerminate) previousTerminate();
  // Reached when there was no earlier handler or when it returned; a terminate handler must not
  // return.
  std::abort();
}

void installTerminateOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Must run once: a second call would get onTerminate back as the previous handler, which would
    // then call itself.
    previousTerminate = std::set_terminate(onTerminate);
    registerResetHook("ExceptionCapture", [] { ExceptionCapture::setUncaughtExceptionHandler(nullptr); });
  });
}

}  // namespace

void ExceptionCapture::setUncaughtExceptionHandler(Handler handler) {
  installTerminateOnce();
  std::lock_guard<std::mutex> lock(handlerMutex());
  handlerSlot() = std::move(handler);
}

bool ExceptionCapture::hasUncaughtExceptionHandler() {
  std::lock_guard<std::mutex> lock(handlerMutex());
  return static_cast<bool>(handlerSlot());
}

ExceptionCapture::Handler ExceptionCapture::uncaughtExceptionHandler() {
  std::lock_guard<std::mutex> lock(handlerMutex());
  return handlerSlot();
}

UncaughtException ExceptionCapture::describe(std::exception_ptr exception) {
  UncaughtException info;
  try {
    // A null pointer skips the throw and gets the same name as an exception of unknown type.
    if (exception) std::rethrow_exception(exception);
    info.name = "UnknownException";
  } catch (const NamedException& e) {
    info.name = e.name();
    info.reason = e.reason();
    info.callStackReturnAddresses = e.callStackReturnAddresses();
  } catch (const std::exception& e) {
    info.name = demangle(typeid(e).name());
    info.reason = e.what();
  } catch (...) {
    info.name = "UnknownException";
  }
  // An exception that carries no addresses gets the stack of this call instead.
  if (info.callStackReturnAddresses.empty()) info.callStackReturnAddresses = NamedException::captureCallStack();
  info.callStackSymbols = NamedException::symbolize(info.callStackReturnAddresses);
  return info;
}

bool ExceptionCapture::deliver(std::exception_ptr exception) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex());
    // Copied under the lock but called without it, so a handler may itself read or replace the
    // handler; the mutex is not recursive.
    handler = handlerSlot();
  }
  if (!handler) return false;
  handler(describe(exception));
  return true;
}

bool ExceptionCapture::simulateUncaughtException(const std::string& name, const std::string& reason) {
  try {
    throw NamedException(name, reason);
  } catch (...) {
    return deliver(std::current_exception());
  }
}

}  // namespace quor::platform
