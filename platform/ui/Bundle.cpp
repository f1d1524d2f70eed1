#include "platform/ui/Bundle.h"

#include <dlfcn.h>
#include <link.h>

#include <fstream>
#include <sstream>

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

}  // namespace

Bundle& Bundle::sdkBundle() {
  static Bundle bundle;
  return bundle;
}

std::filesystem::path Bundle::libraryFolder() {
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
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path Bundle::path() const {
  std::error_code ec;
  if (auto set = Settings::find("BUNDLE_PATH"); set && std::filesystem::is_directory(*set, ec)) return *set;
  // Beside the library, as it is installed; then beside the program, as the host app ships it
  // (its main bundle folder: setting "MAIN_BUNDLE", else the program's folder).
  std::filesystem::path main;
  if (auto m = Settings::find("MAIN_BUNDLE"); m && !m->empty()) {
    main = *m;
  } else {
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) main = exe.parent_path();
  }
  for (const auto& folder : {libraryFolder(), main}) {
    if (folder.empty()) continue;
    auto beside = folder / kBundleName;
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return {};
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
