#pragma once

#include <string>

namespace quor::platform {

// Random (version 4) UUIDs from the kernel's secure random source, in the platform's printed
// form: 36 characters, upper-case hexadecimal, "8-4-4-4-12".
class Uuid {
 public:
  static std::string uuidString();
};

}  // namespace quor::platform
