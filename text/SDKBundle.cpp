#include "text/SDKBundle.h"

#include <mutex>
#include <system_error>

#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"

namespace quor::SDKBundle {

namespace {
std::mutex& classLock() {
  static std::mutex m;
  return m;
}
std::optional<Bundle>& cached() {
  static std::optional<Bundle> bundle;
  return bundle;
}

bool isFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

std::optional<Bundle> search() {
  if (auto setting = platform::Settings::find("RESOURCE_BUNDLE"); setting && isFolder(*setting)) {
    return Bundle{*setting};
  }
  if (auto inMain = mainBundle().path / kSDKBundleName; isFolder(inMain)) return Bundle{inMain};
#ifdef QUOR_SOURCE_DIR
  if (auto inSource = std::filesystem::path(QUOR_SOURCE_DIR) / kSDKBundleName; isFolder(inSource)) {
    return Bundle{inSource};
  }
#endif
  return std::nullopt;
}
}  // namespace

Bundle mainBundle() {
  if (auto setting = platform::Settings::find("MAIN_BUNDLE")) return Bundle{*setting};
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return Bundle{ec ? std::filesystem::current_path(ec) : exe.parent_path()};
}

std::optional<Bundle> sdkBundle() {
  std::lock_guard<std::mutex> lock(classLock());
  static std::once_flag registered;
  std::call_once(registered, [] {
    platform::registerResetHook("SDKBundle", [] {
      std::lock_guard<std::mutex> l(classLock());
      cached().reset();
    });
  });
  if (!cached()) cached() = search();
  return cached();
}

}  // namespace quor::SDKBundle
