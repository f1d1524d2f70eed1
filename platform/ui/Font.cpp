/*
 * Decides which font names exist. The system names are a fixed set; names from files collect in
 * one process-wide registry behind a mutex, which a reset hook empties. Fonts from files must be
 * registered before fontWithName() can find them, and again after a reset. A Font value holds just
 * its name and size, so one already made is unaffected by a reset.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>

#include "platform/base/ResetRegistry.h"
#include "platform/ui/Bundle.h"

namespace quor::platform {

namespace {

const std::set<std::string>& systemNames() {
  static const std::set<std::string> names = {"System",
                                              "System-Bold",
                                              "Helvetica",
                                              "Helvetica-Bold",
                                              "HelveticaNeue",
                                              "HelveticaNeue-Bold",
                                              "HelveticaNeue-Medium",
                                              "HelveticaNeue-Light",
                                              "Arial",
                                              "Arial-BoldMT",
                                              "ArialMT",
                                              "Courier",
                                              "Georgia",
                                              "Menlo-Regular",
                                              "TimesNewRomanPSMT"};
  return names;
}

struct FontRegistry {
  std::mutex mutex;
  std::set<std::string> names;
};

// Made on first use together with its reset hook, so the hook is registered once. The registry is
// not deleted, which keeps the pointer held by the hook valid.
FontRegistry& fontRegistry() {
  static FontRegistry* r = [] {
    auto* made = new FontRegistry;
    registerResetHook("Font registry", [made] {
      std::lock_guard lock(made->mutex);
      made->names.clear();
    });
    return made;
  }();
  return *r;
}

}  // namespace

std::optional<Font> Font::fontWithName(const std::string& name, double size) {
  if (!isKnownName(name)) return std::nullopt;
  return Font(name, size);
}

bool Font::registerFontFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // Our stand-in font files name their faces on lines "name: <face>" after the header; a face is
  // then known by those names as well as by the file's stem (as a font's full name is).
  std::vector<std::string> names{file.stem().string()};
  std::string line;
  // Only the first 16 lines are searched, which bounds the work on a real font's binary data. A
  // line "name: Brand Bold" adds "Brand Bold"; one with nothing after the prefix is skipped.
  for (int lines = 0; lines < 16 && std::getline(in, line); ++lines) {
    static const std::string kName = "name: ";
    if (line.rfind(kName, 0) == 0 && line.size() > kName.size()) names.push_back(line.substr(kName.size()));
  }
  auto& r = fontRegistry();
  // Locked only after the file has been read, so lookups on other threads do not wait for the
  // disk.
  std::lock_guard lock(r.mutex);
  r.names.insert(names.begin(), names.end());
  return true;
}

int Font::registerBundleFonts() {
  const auto bundle = Bundle::sdkBundle().path();
  if (bundle.empty()) return 0;
  auto dir = bundle / "fonts";
  std::error_code ec;
  int count = 0;
  std::vector<std::filesystem::path> files;
  // A missing folder or a failed step ends the loop through the error code instead of an
  // exception; files found so far are still registered.
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    auto ext = it->path().extension().string();
    // The comparison is case-sensitive, so "A.TTF" is passed over.
    if (ext == ".ttf" || ext == ".otf") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  // Counts files, not names: a file that lists two more faces still adds one.
  for (const auto& file : files) count += registerFontFile(file) ? 1 : 0;
  return count;
}

bool Font::isKnownName(const std::string& name) {
  // The system set does not change once built, so it needs no lock.
  if (systemNames().count(name)) return true;
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  return r.names.count(name) > 0;
}

std::vector<std::string> Font::registeredNames() {
  auto& r = fontRegistry();
  std::lock_guard lock(r.mutex);
  return {r.names.begin(), r.names.end()};
}

std::string Font::description() const {
  char buf[32];
  // %g drops trailing zeros: 15 prints as "System 15" and 12.5 as "System 12.5".
  std::snprintf(buf, sizeof buf, "%g", pointSize_);
  return name_ + " " + buf;
}

}  // namespace quor::platform
