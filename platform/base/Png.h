#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Bitmap.h"

namespace quor::platform {

// PNG through libpng. Any colour type and bit depth decodes to 8-bit RGBA.
class Png {
 public:
  struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  // No side of a decoded picture may exceed this unless the caller asks for less (a hostile
  // header can claim 2^31 x 2^31; this keeps a decode below 256 MB).
  static constexpr std::uint32_t kMaxSide = 8192;

  // The size the header (the IHDR chunk, which a valid PNG has first) claims, read without
  // decoding anything; absent for bytes that do not start as a PNG.
  static std::optional<Size> headerSize(std::string_view bytes);
  // Absent for bytes that are not a whole, valid PNG, or whose header claims a side longer than
  // `maxSide` (refused before anything is decoded); `error` then gets the reason.
  static std::optional<Bitmap> decode(std::string_view bytes, std::string* error = nullptr,
                                      std::uint32_t maxSide = kMaxSide);
  // Absent for an image whose byte count does not match its size.
  static std::optional<std::string> encode(const Bitmap& image);
};

}  // namespace quor::platform
