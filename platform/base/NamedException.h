#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace quor::platform {

// An exception as the platform raises them: a name ("NSInvalidArgumentException") and a
// reason. It records the call stack where it was made, for the crash recorder.
class NamedException : public std::exception {
 public:
  NamedException(std::string name, std::string reason);

  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return reason_.c_str(); }
  const std::vector<std::uintptr_t>& callStackReturnAddresses() const { return addresses_; }

  // The current thread's call stack (innermost first).
  static std::vector<std::uintptr_t> captureCallStack();
  // One line of text per address, as the platform's call-stack symbols.
  static std::vector<std::string> symbolize(const std::vector<std::uintptr_t>& addresses);

 private:
  std::string name_;
  std::string reason_;
  std::vector<std::uintptr_t> addresses_;
};

}  // namespace quor::platform
