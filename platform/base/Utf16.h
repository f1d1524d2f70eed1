#pragma once

#include <cstddef>
#include <string>

#include "platform/base/Export.h"

namespace quor::platform {

// UTF-8 text measured and cut as the platform counts it: in UTF-16 code units (an accented
// letter counts 1, most emoji 2). Ranges beyond the text are clamped to it. A cut through the
// middle of a surrogate pair leaves U+FFFD in place of the lone half.
class QUOR_EXPORT Utf16 {
 public:
  static size_t length(const std::string& text);
  static std::string substring(const std::string& text, size_t location, size_t length);
  static std::string substringFrom(const std::string& text, size_t location);
  static std::string substringTo(const std::string& text, size_t location);
  // `text` with the range (location, length) replaced by `replacement`.
  static std::string replaceRange(const std::string& text, size_t location, size_t length,
                                  const std::string& replacement);
};

}  // namespace quor::platform
