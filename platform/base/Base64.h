#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quor::platform {

// Standard base64 (RFC 4648, with padding), as the platform's data encodes and decodes it.
class Base64 {
 public:
  static std::string encode(std::string_view bytes);
  // Absent for text that is not padded base64 of the standard alphabet.
  static std::optional<std::string> decode(std::string_view text);
};

}  // namespace quor::platform
