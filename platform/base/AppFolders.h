#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quor::platform {

// The host app's folders and identity. The app-home folder comes from the setting "APP_HOME"
// (read on every call, so tests and the demo can move it), else $XDG_DATA_HOME/quor-host,
// else ~/.local/share/quor-host. It holds Documents/, the user-defaults file and the keychain
// stand-in.
class AppFolders {
 public:
  // Created when missing.
  static std::filesystem::path appHome();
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
