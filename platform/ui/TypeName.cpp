/*
 * Turns a type_info into a bare class name through the ABI demangler, with the raw name as
 * fallback.
 */
#include "platform/ui/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace quor::platform {

std::string TypeName::of(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
  // Drop template arguments, then namespaces.
  if (auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
  // Arguments had to go first, as they may hold colons: a::B<c::D> becomes a::B, then B.
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace quor::platform
