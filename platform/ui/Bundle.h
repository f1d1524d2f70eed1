#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quor::platform {

// The resource bundle "QuorCheckoutLibrary.bundle": layouts/, images/, fonts/, strings/.
// Found through the setting "BUNDLE_PATH", else beside the file that holds the library's code
// (the shared library as installed; a program that links the library in), else beside the
// program (the host app's main bundle: setting "MAIN_BUNDLE", else the program's folder).
class Bundle {
 public:
  static Bundle& sdkBundle();
  static constexpr const char* kBundleName = "QuorCheckoutLibrary.bundle";

  // The bundle's folder; empty when there is none. Found once for each value of the two
  // settings (a test may point them elsewhere) and kept; looked for again while there is none.
  std::filesystem::path path() const;
  // The folder of the file that holds the library's code: the shared library's, or the
  // program's when the library is linked into it. Empty when the loader cannot tell.
  static std::filesystem::path libraryFolder();

  // A file of the bundle: `name` (with `type` as extension when given) in `subdirectory`.
  // Absent when there is no such regular file. Names that would leave the bundle are refused.
  std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type = "",
                                                       const std::string& subdirectory = "") const;
  // layouts/<name>.json
  std::optional<std::filesystem::path> layoutPath(const std::string& name) const;
  // images/<name>, trying the name as given, then with ".png", then "@2x.png" and "@3x.png".
  std::optional<std::filesystem::path> imagePath(const std::string& name) const;
  // The whole file, or absent.
  std::optional<std::string> contentsOfFile(const std::filesystem::path& file) const;

 private:
  Bundle() = default;
};

}  // namespace quor::platform
