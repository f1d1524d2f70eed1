#include "platform/ui/Bundle.h"

#include <dlfcn.h>
#include <link.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/ResetRegistry.h"
#include "platform/base/Settings.h"

namespace quor::platform {

namespace {

bool isPlainName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  for (const auto& part : std::filesystem::path(name)) {
    if (part == ".." || part.is_absolute() || part.has_root_name()) return false;
  }
  return name.front() != '/';
}

std::filesystem::path programFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
  }();
  return folder;
}

std::filesystem::path findLibraryFolder() {
  // The loader's record of the file this function was loaded from: a shared library's path as
  // the loader found it, or an empty name for the program itself.
  Dl_info info{};
  link_map* object = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&Bundle::libraryFolder), &info, reinterpret_cast<void**>(&object),
              RTLD_DL_LINKMAP) != 0 &&
      object && object->l_name && object->l_name[0] != '\0') {
    std::error_code ec;
    auto file = std::filesystem::canonical(object->l_name, ec);
    return ec ? std::filesystem::path() : file.parent_path();
  }
  return programFolder();
}

// The folder found for the settings it was found with. Finding it costs a few dozen system calls
// (the loader's record, the link to the program, the folder checks), and screens ask for bundle
// files many times over.
struct FoundBundle {
  std::mutex mutex;
  std::optional<std::string> bundleSetting, mainSetting;
  std::filesystem::path folder;
};

FoundBundle& foundBundle() {
  static FoundBundle* found = [] {
    auto* made = new FoundBundle();  // lives for the process
    registerResetHook("Bundle", [made] {
      std::lock_guard lock(made->mutex);
      made->folder.clear();
    });
    return made;
  }();
  return *found;
}

}  // namespace

Bundle& Bundle::sdkBundle() {
  static Bundle bundle;
  return bundle;
}

std::filesystem::path Bundle::libraryFolder() {
  static const std::filesystem::path folder = findLibraryFolder();
  return folder;
}

std::filesystem::path Bundle::path() const {
  auto bundleSetting = Settings::find("BUNDLE_PATH");
  auto mainSetting = Settings::find("MAIN_BUNDLE");
  auto& found = foundBundle();
  {
    std::lock_guard lock(found.mutex);
    if (!found.folder.empty() && found.bundleSetting == bundleSetting && found.mainSetting == mainSetting) {
      return found.folder;
    }
  }
  std::error_code ec;
  const bool settingNamesFolder = bundleSetting && std::filesystem::is_directory(*bundleSetting, ec);
  std::filesystem::path folder;
  if (settingNamesFolder) {
    folder = *bundleSetting;
  } else {
    // Beside the library, as it is installed; then beside the program, as the host app ships it
    // (its main bundle folder: setting "MAIN_BUNDLE", else the program's folder).
    const std::filesystem::path main =
        mainSetting && !mainSetting->empty() ? std::filesystem::path(*mainSetting) : programFolder();
    for (const auto& candidate : {libraryFolder(), main}) {
      if (candidate.empty()) continue;
      auto beside = candidate / kBundleName;
      if (std::filesystem::is_directory(beside, ec)) {
        folder = beside;
        break;
      }
    }
  }
  // A setting that names no folder yet is looked at again next time.
  if (!folder.empty() && (settingNamesFolder || !bundleSetting)) {
    std::lock_guard lock(found.mutex);
    found.bundleSetting = std::move(bundleSetting);
    found.mainSetting = std::move(mainSetting);
    found.folder = folder;
  }
  return folder;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                             const std::string& subdirectory) const {
  std::string file = type.empty() ? name : name + "." + type;
  if (!isPlainName(file) || (!subdirectory.empty() && !isPlainName(subdirectory))) return std::nullopt;
  auto full = path();
  if (full.empty()) return std::nullopt;
  if (!subdirectory.empty()) full /= subdirectory;
  full /= file;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  return full;
}

std::optional<std::filesystem::path> Bundle::layoutPath(const std::string& name) const {
  return pathForResource(name, "json", "layouts");
}

std::optional<std::filesystem::path> Bundle::imagePath(const std::string& name) const {
  if (auto p = pathForResource(name, "", "images")) return p;
  std::string stem = name;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0) stem.resize(stem.size() - 4);
  for (const char* suffix : {".png", "@2x.png", "@3x.png"}) {
    if (auto p = pathForResource(stem + suffix, "", "images")) return p;
  }
  return std::nullopt;
}

std::optional<std::string> Bundle::contentsOfFile(const std::filesystem::path& file) const {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace quor::platform
