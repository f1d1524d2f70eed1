/*
 * Keeps a process-wide map, guarded by one mutex, from class name to an immutable shared
 * HostClass. Registering copies the caller's struct in, lookup shares ownership of that copy, and
 * a reset hook set up on first use empties the map.
 */
#include "platform/kits/HostClassRegistry.h"

#include <map>
#include <mutex>

#include "platform/base/ResetRegistry.h"

namespace quor::platform {

namespace {
struct HostClasses {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const HostClass>> classes;
};
HostClasses& hostClasses() {
  // Never deleted, so the pointer captured by the reset hook stays valid.
  static HostClasses* r = [] {
    auto* made = new HostClasses;
    registerResetHook("Host class registry", [made] {
      std::lock_guard lock(made->mutex);
      made->classes.clear();
    });
    return made;
  }();
  return *r;
}
}  // namespace

void HostClassRegistry::registerClass(const HostClass& hostClass) {
  auto& r = hostClasses();
  std::lock_guard lock(r.mutex);
  // A repeated name replaces the entry; holders of the earlier pointer keep the old object.
  r.classes[hostClass.name] = std::make_shared<const HostClass>(hostClass);
}

void HostClassRegistry::unregisterClass(const std::string& name) {
  auto& r = hostClasses();
  std::lock_guard lock(r.mutex);
  r.classes.erase(name);
}

std::shared_ptr<const HostClass> HostClassRegistry::classNamed(const std::string& name) {
  auto& r = hostClasses();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

}  // namespace quor::platform
