#pragma once

#include <string>
#include <typeinfo>

namespace quor::platform {

// Class names for dumps and default layout names: the C++ name without its namespaces.
class TypeName {
 public:
  static std::string of(const std::type_info& type);
};

}  // namespace quor::platform
