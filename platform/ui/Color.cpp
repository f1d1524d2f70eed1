/*
 * Converts colours to and from text and builds pattern colours. Hex parsing and description() both
 * work in bytes, so a plain colour that is written out and read back is rounded to steps of 1/255.
 * Pattern text cannot be read back and would give black.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/ui/Image.h"

namespace quor::platform {

Color Color::colorWithPatternImage(std::shared_ptr<const Image> image) {
  Color c;
  c.patternImage = std::move(image);
  return c;
}

Color Color::fromString(const std::string& text) {
  static const std::map<std::string, Color> named = {
      {"white", whiteColor()},   {"black", blackColor()},       {"clear", clearColor()},
      {"red", redColor()},       {"green", rgba(0, 1, 0)},      {"blue", rgba(0, 0, 1)},
      {"gray", grayColor()},     {"darkGray", darkGrayColor()}, {"lightGray", lightGrayColor()},
      {"yellow", rgba(1, 1, 0)}, {"orange", rgba(1, 0.5, 0)},
  };
  if (auto it = named.find(text); it != named.end()) return it->second;
  // Seven characters make three pairs and nine make four; alpha starts at 255, so the short form
  // is opaque. "#FF8000" gives 255, 128, 0 and so about (1, 0.502, 0, 1).
  if (text.size() == 7 || text.size() == 9) {
    if (text[0] != '#') return blackColor();
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
      unsigned x = 0;
      for (std::size_t k = 0; k < 2; ++k) {
        char ch = text[1 + i * 2 + k];
        int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                           : -1;
        // One bad digit rejects the whole text.
        if (d < 0) return blackColor();
        x = x * 16 + static_cast<unsigned>(d);
      }
      v[i] = x;
    }
    return rgba(v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0);
  }
  return blackColor();
}

std::string Color::description() const {
  if (patternImage) return "pattern(" + patternImage->source() + ")";
  // Clamping comes first so each component fits two hex digits: 0.5 becomes 127.5, rounds to 128
  // and prints as "80".
  auto byte = [](double c) { return static_cast<unsigned>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  char buf[16];
  if (alpha >= 1)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
  return buf;
}

}  // namespace quor::platform
