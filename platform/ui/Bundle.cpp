#include "platform/ui/Bundle.h"

#include <fstream>
#include <sstream>

#include "platform/base/Settings.h"

#ifndef QUOR_SOURCE_DIR
#define QUOR_SOURCE_DIR "."
#endif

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

std::filesystem::path Bundle::path() const {
  std::error_code ec;
  if (auto set = Settings::find("BUNDLE_PATH"); set && std::filesystem::is_directory(*set, ec)) return *set;
  // Beside the program: the host app's main bundle folder (setting "MAIN_BUNDLE"), else its folder.
  std::filesystem::path main;
  if (auto m = Settings::find("MAIN_BUNDLE"); m && !m->empty()) {
    main = *m;
  } else {
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) main = exe.parent_path();
  }
  if (!main.empty()) {
    auto beside = main / kBundleName;
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return std::filesystem::path(QUOR_SOURCE_DIR) / kBundleName;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                             const std::string& subdirectory) const {
  std::string file = type.empty() ? name : name + "." + type;
  if (!isPlainName(file) || (!subdirectory.empty() && !isPlainName(subdirectory))) return std::nullopt;
  auto full = path();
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
