#pragma once

#include <cstdint>
#include <string>

namespace quor::platform {

// A decoded bitmap: `width` x `height` pixels, 4 bytes each (red, green, blue, alpha, not
// premultiplied), rows top to bottom.
struct Bitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string rgba;
};

}  // namespace quor::platform
