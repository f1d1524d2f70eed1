#pragma once

#include <cstddef>

namespace quor::platform {

// A range of text in UTF-16 code units, as the platform counts.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t max() const { return location + length; }
  bool operator==(const TextRange&) const = default;
};

}  // namespace quor::platform
