#include "ui/QuorFonts.h"

#include <array>
#include <cstring>
#include <fstream>

#include "platform/ui/Bundle.h"

namespace quor::QuorFonts {

namespace {

// Whether the bytes start like a font file the system can make a graphics font from
// (TrueType, OpenType with outlines, or a collection).
bool looksLikeFont(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 4> magic{};
  if (!in.read(magic.data(), magic.size())) return false;
  static const char* const kTags[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf"};
  for (const char* tag : kTags) {
    if (std::memcmp(magic.data(), tag, 4) == 0) return true;
  }
  return false;
}

}  // namespace

std::optional<platform::Font> loadQuorFontWithName(const std::string& name, const std::string& fileName,
                                                   const std::string& extension, double size) {
  auto path = platform::Bundle::sdkBundle().pathForResource(fileName, extension, "fonts");
  if (!path) return std::nullopt;
  // A file that is not a font is not registered; the answer is then whatever the name gives.
  if (looksLikeFont(*path)) platform::Font::registerFontFile(*path);
  return platform::Font::fontWithName(name, size);
}

}  // namespace quor::QuorFonts
