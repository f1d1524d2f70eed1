#include "text/QStringAddition.h"

#include <openssl/evp.h>

#include "text/UnicodeText.h"

namespace quor::QStringAddition {

std::string trimmedString(const std::string& text) { return UnicodeText::trimmed(text, false); }

std::string MD5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace quor::QStringAddition
