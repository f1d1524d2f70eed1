#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quor::platform {

// The host app's folders and identity. The app-home folder comes from the setting "APP_HOME"
// (read on every call, so tests and the demo can move it), else it is the program's own:
// $XDG_DATA_HOME/quor-host/<program's file name>, else ~/.local/share/quor-host/<the same>. It
// holds Documents/, the user-defaults file, the keychain stand-in and the vendor identifier, so
// two programs share a remembered customer only when they set the same home.
class AppFolders {
 public:
  // Created when missing.
  static std::filesystem::path appHome();
  // The home a program at `program` gets without the setting (not created).
  static std::filesystem::path defaultAppHome(const std::filesystem::path& program);
  // This process's program file (/proc/self/exe), or its invocation name when that is unreadable.
  static std::filesystem::path programPath();
  // appHome()/Documents, created when missing.
  static std::filesystem::path documentsDirectory();

  // The host app's bundle facts; each may be absent (a host without a bundle identifier).
  static std::optional<std::string> bundleIdentifier();
  static void setBundleIdentifier(std::optional<std::string> value);
  static std::optional<std::string> bundleName();
  static void setBundleName(std::optional<std::string> value);
  static std::optional<std::string> bundleVersion();
  static void setBundleVersion(std::optional<std::string> value);
  static std::optional<std::string> displayName();
  static void setDisplayName(std::optional<std::string> value);
};

}  // namespace quor::platform
