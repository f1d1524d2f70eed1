#pragma once

#include <filesystem>
#include <optional>

namespace quor::SDKBundle {

// A resource bundle: a folder holding layouts/, images/, fonts/ and strings/.
struct Bundle {
  std::filesystem::path path;
};

// The host app's main bundle: the setting "MAIN_BUNDLE", else the running program's folder.
Bundle mainBundle();

// "QuorCheckoutLibrary.bundle" where the UI layer finds it (platform::Bundle: the setting
// "BUNDLE_PATH" when it names a folder, else beside the library, else inside the main bundle).
// Absent when there is none; the search then runs again at the next call.
std::optional<Bundle> sdkBundle();

inline constexpr const char* kSDKBundleName = "QuorCheckoutLibrary.bundle";

}  // namespace quor::SDKBundle
