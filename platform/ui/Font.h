#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Export.h"

namespace quor::platform {

// A font is a name and a point size. Names must be known: the system families, or fonts
// registered from files (the resource bundle's fonts/ folder).
class QUOR_EXPORT Font {
 public:
  Font() = default;
  Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}

  // Absent when the name is not known (the platform answers nil).
  static std::optional<Font> fontWithName(const std::string& name, double size);
  static Font systemFontOfSize(double size) { return Font("System", size); }
  static Font boldSystemFontOfSize(double size) { return Font("System-Bold", size); }

  // Registers a font file; its name is the file's stem ("Brand-Bold.ttf" registers "Brand-Bold"),
  // and a stand-in font file of ours also registers the names it lists ("name: Brand").
  // Answers false for a missing or unreadable file.
  static bool registerFontFile(const std::filesystem::path& file);
  // Registers every .ttf / .otf file of the resource bundle's fonts folder; answers how many.
  static int registerBundleFonts();
  static bool isKnownName(const std::string& name);
  static std::vector<std::string> registeredNames();

  const std::string& fontName() const { return name_; }
  double pointSize() const { return pointSize_; }
  Font fontWithSize(double size) const { return Font(name_, size); }
  // Average advance of one character and height of one line, for size estimates.
  double averageCharWidth() const { return pointSize_ * 0.55; }
  double lineHeight() const { return pointSize_ * 1.2; }
  // "Name 12" for dumps.
  std::string description() const;

  bool operator==(const Font&) const = default;

 private:
  std::string name_ = "System";
  double pointSize_ = 17;
};

}  // namespace quor::platform
