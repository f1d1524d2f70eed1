#pragma once

#include <optional>
#include <string>

#include "platform/base/Export.h"

namespace quor::platform {

// Deployment settings: environment variables QUOR_<NAME>, overridable in code (tests, the demo).
class QUOR_EXPORT Settings {
 public:
  // The override, else the environment variable "QUOR_" + name, else the fallback.
  static std::string get(const std::string& name, const std::string& fallback = "");
  static std::optional<std::string> find(const std::string& name);
  static void set(const std::string& name, const std::string& value);
  static void clear(const std::string& name);
  static void clearAll();
};

}  // namespace quor::platform
