#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quor::platform {

class View;

// Creates view classes by the name a layout file gives. The toolkit's own classes are known from
// the start; screens register their custom view classes once (registrations are declarations and
// survive test resets).
class ViewClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<View>()>;

  static void registerClass(const std::string& name, Factory factory);
  template <typename T>
  static void registerClass(const std::string& name) {
    registerClass(name, [] { return std::make_shared<T>(); });
  }
  // Null when no class of that name is known.
  static std::shared_ptr<View> create(const std::string& name);
  static bool isRegistered(const std::string& name);
};

}  // namespace quor::platform
