#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Bitmap.h"

namespace quor::platform {

// PNG through libpng. Any colour type and bit depth decodes to 8-bit RGBA.
class Png {
 public:
  // Absent for bytes that are not a whole, valid PNG; `error` then gets libpng's reason.
  static std::optional<Bitmap> decode(std::string_view bytes, std::string* error = nullptr);
  // Absent for an image whose byte count does not match its size.
  static std::optional<std::string> encode(const Bitmap& image);
};

}  // namespace quor::platform
