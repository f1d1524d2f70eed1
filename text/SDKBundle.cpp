/*
 * Locates the host program's folder and the library's resource folder. The resource folder is
 * searched for under a lock and kept once found, until the reset hook empties the cache.
 */
#include "text/SDKBundle.h"

#include <mutex>
#include <system_error>

#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"
#include "platform/ui/Bundle.h"

namespace quor::SDKBundle {

namespace {
std::mutex& bundleClassLock() {
  static std::mutex m;
  return m;
}
std::optional<Bundle>& cached() {
  static std::optional<Bundle> bundle;
  return bundle;
}

bool isFolder(const std::filesystem::path& p) {
  // With the error code, a path that cannot be examined counts as no folder instead of throwing.
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

std::optional<Bundle> search() {
  // The UI layer's bundle search (same settings); absent when that folder does not exist.
  if (auto path = platform::Bundle::sdkBundle().path(); isFolder(path)) return Bundle{path};
  return std::nullopt;
}
}  // namespace

Bundle mainBundle() {
  if (auto setting = platform::Settings::find("MAIN_BUNDLE")) return Bundle{*setting};
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the program's link cannot be read, the current folder stands in.
  return Bundle{ec ? std::filesystem::current_path(ec) : exe.parent_path()};
}

std::optional<Bundle> sdkBundle() {
  std::lock_guard<std::mutex> lock(bundleClassLock());
  static std::once_flag registered;
  std::call_once(registered, [] {
    // The hook locks the mutex already held here, so it must not run during registration.
    platform::registerResetHook("SDKBundle", [] {
      std::lock_guard<std::mutex> l(bundleClassLock());
      cached().reset();
    });
  });
  if (!cached()) cached() = search();
  return cached();
}

}  // namespace quor::SDKBundle
