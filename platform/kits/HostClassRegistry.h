#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quor::platform {

// A class of the host app, found by name at run time. Only what the library sends: an analytics
// class's "logEvent:" (absent when the class does not answer it).
struct HostClass {
  std::string name;
  std::function<void(const std::string& eventName)> logEvent;
};

// The host app's classes by name. The host app (or a test) fills it; nothing is there by default.
class HostClassRegistry {
 public:
  static void registerClass(const HostClass& hostClass);
  static void unregisterClass(const std::string& name);
  // Null when the host app has no class of that name.
  static std::shared_ptr<const HostClass> classNamed(const std::string& name);
};

}  // namespace quor::platform
