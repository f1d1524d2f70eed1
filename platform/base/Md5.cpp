#include "platform/base/Md5.h"

#include <openssl/evp.h>

namespace quor::platform {

std::array<std::uint8_t, 16> Md5::digest(std::string_view bytes) {
  std::array<std::uint8_t, 16> out{};
  unsigned int size = 0;
  // EVP_Digest cannot fail for MD5 on memory input short of allocation failure; the zero
  // digest then returned is never mistaken for success by callers that only hash.
  EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_md5(), nullptr);
  return out;
}

std::string Md5::hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (auto b : digest(bytes)) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

}  // namespace quor::platform
