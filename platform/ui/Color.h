#pragma once

#include <memory>
#include <string>

#include "platform/base/Export.h"

namespace quor::platform {

class Image;

// An RGBA colour (components 0 to 1), or a pattern of an image.
struct QUOR_EXPORT Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  std::shared_ptr<const Image> patternImage;  // set for pattern colours

  static Color rgba(double r, double g, double b, double a = 1) { return Color{r, g, b, a, nullptr}; }
  static Color rgb255(int r, int g, int b, double a = 1) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }
  static Color white(double w, double a = 1) { return rgba(w, w, w, a); }
  static Color colorWithPatternImage(std::shared_ptr<const Image> image);
  // "#RRGGBB" or "#RRGGBBAA"; named colours "white", "black", "clear", "red", "green", "blue",
  // "gray", "darkGray", "lightGray", "yellow", "orange". Unknown text gives black.
  static Color fromString(const std::string& text);

  static Color whiteColor() { return rgba(1, 1, 1); }
  static Color blackColor() { return rgba(0, 0, 0); }
  static Color clearColor() { return rgba(0, 0, 0, 0); }
  static Color redColor() { return rgba(1, 0, 0); }
  static Color grayColor() { return white(0.5); }
  static Color darkGrayColor() { return white(1.0 / 3); }
  static Color lightGrayColor() { return white(2.0 / 3); }

  Color withAlpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
  }
  bool isPattern() const { return patternImage != nullptr; }
  // "#RRGGBB" (with "AA" when not opaque), or "pattern(<image source>)".
  std::string description() const;

  bool operator==(const Color& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && patternImage == o.patternImage;
  }
};

}  // namespace quor::platform
