/*
 * Works out where the host app keeps its files and holds its bundle facts for the process. Folder
 * paths are computed anew on each call, from the setting or else from the environment and the
 * program's name. The bundle facts sit in one shared record behind one mutex, reached through
 * getField and setField, and a reset hook empties it.
 */
#include "platform/base/AppFolders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"

namespace quor::platform {

namespace {

struct BundleInfo {
  std::optional<std::string> identifier;
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> displayName;
};

std::mutex& infoMutex() {
  static std::mutex m;
  return m;
}

// Registers the reset hook on first use. It takes no infoMutex itself, which lets the hook call it
// while holding that lock; the mutex is not recursive.
BundleInfo& info() {
  static BundleInfo value;
  static std::once_flag registered;
  std::call_once(registered, [] {
    registerResetHook("AppFolders", [] {
      std::lock_guard<std::mutex> lock(infoMutex());
      info() = BundleInfo{};
    });
  });
  return value;
}

// The member pointer picks the fact, so one locked path serves all four. The result is a copy made
// under the lock, so a later set cannot change it in the caller's hands.
std::optional<std::string> getField(std::optional<std::string> BundleInfo::*field) {
  auto& i = info();
  std::lock_guard<std::mutex> lock(infoMutex());
  return i.*field;
}

void setField(std::optional<std::string> BundleInfo::*field, std::optional<std::string> value) {
  auto& i = info();
  std::lock_guard<std::mutex> lock(infoMutex());
  i.*field = std::move(value);
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data, a program named shop
// gets /data/quor-host/shop.
std::filesystem::path dataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share";
  return std::filesystem::temp_directory_path();
}

// The error code keeps a failed creation from throwing, and the path is returned either way, so a
// caller learns of the failure only when it uses the folder.
std::filesystem::path ensureFolder(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace

std::filesystem::path AppFolders::appHome() {
  auto setting = Settings::get("APP_HOME");
  return ensureFolder(setting.empty() ? defaultAppHome(programPath()) : std::filesystem::path(setting));
}

std::filesystem::path AppFolders::defaultAppHome(const std::filesystem::path& program) {
  // One folder per program: a customer's refresh token and consent stay with the app that kept them.
  std::string name = program.filename().string();
  // A path ending in a slash has an empty file name, and ".." would lead out of quor-host into the
  // data folder itself, so these names become "app".
  if (name.empty() || name == "." || name == "..") name = "app";
  return dataFolder() / "quor-host" / name;
}

std::filesystem::path AppFolders::programPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) return exe;
  return program_invocation_name ? std::filesystem::path(program_invocation_name) : std::filesystem::path();
}

std::filesystem::path AppFolders::documentsDirectory() { return ensureFolder(appHome() / "Documents"); }

std::optional<std::string> AppFolders::bundleIdentifier() { return getField(&BundleInfo::identifier); }
void AppFolders::setBundleIdentifier(std::optional<std::string> v) { setField(&BundleInfo::identifier, std::move(v)); }
std::optional<std::string> AppFolders::bundleName() { return getField(&BundleInfo::name); }
void AppFolders::setBundleName(std::optional<std::string> v) { setField(&BundleInfo::name, std::move(v)); }
std::optional<std::string> AppFolders::bundleVersion() { return getField(&BundleInfo::version); }
void AppFolders::setBundleVersion(std::optional<std::string> v) { setField(&BundleInfo::version, std::move(v)); }
std::optional<std::string> AppFolders::displayName() { return getField(&BundleInfo::displayName); }
void AppFolders::setDisplayName(std::optional<std::string> v) { setField(&BundleInfo::displayName, std::move(v)); }

}  // namespace quor::platform
