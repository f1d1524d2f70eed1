#pragma once

#include <cstddef>
#include <string>

#include "platform/base/Export.h"
#include "platform/base/Utf16.h"

namespace quor::platform {

// A range of text in UTF-16 code units, as the platform counts.
struct QUOR_EXPORT TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t max() const { return location + length; }
  bool operator==(const TextRange&) const = default;
};

// The range of the first occurrence of `part` in `text`; length 0 when absent or empty.
inline TextRange rangeOf(const std::string& text, const std::string& part) {
  const auto at = text.find(part);
  if (at == std::string::npos || part.empty()) return {0, 0};
  return {Utf16::length(text.substr(0, at)), Utf16::length(part)};
}

}  // namespace quor::platform
