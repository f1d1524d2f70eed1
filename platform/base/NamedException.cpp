/*
 * Records a call stack as raw return addresses when the exception object is built and turns
 * addresses into text only on request, so making an exception pays for the stack walk but not for
 * the symbol lookup.
 */
#include "platform/base/NamedException.h"

#include <execinfo.h>

#include <cstdlib>

namespace quor::platform {

NamedException::NamedException(std::string name, std::string reason)
    : name_(std::move(name)), reason_(std::move(reason)), addresses_(captureCallStack()) {}

std::vector<std::uintptr_t> NamedException::captureCallStack() {
  void* frames[128];
  int n = ::backtrace(frames, 128);
  std::vector<std::uintptr_t> out;
  for (int i = 0; i < n; ++i) out.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
  return out;
}

std::vector<std::string> NamedException::symbolize(const std::vector<std::uintptr_t>& addresses) {
  std::vector<std::string> out;
  if (addresses.empty()) return out;
  std::vector<void*> frames;
  for (auto a : addresses) frames.push_back(reinterpret_cast<void*>(a));
  char** symbols = ::backtrace_symbols(frames.data(), static_cast<int>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) {
    out.push_back(std::to_string(i) + "   " + (symbols ? symbols[i] : "?"));
  }
  // The array and its strings are one malloc block, so a single free releases both. After a failed
  // lookup the pointer is null, which free accepts.
  std::free(symbols);
  return out;
}

}  // namespace quor::platform
