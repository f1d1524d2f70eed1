#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor::platform {

// MD5 (RFC 1321) through OpenSSL. Used for hashed identifiers and request headers, not security.
class Md5 {
 public:
  static std::array<std::uint8_t, 16> digest(std::string_view bytes);
  // 32 lower-case hexadecimal digits of the digest of the bytes (UTF-8 for text).
  static std::string hex(std::string_view bytes);
};

}  // namespace quor::platform
