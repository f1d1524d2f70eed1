/*
 * Escapes text in two steps: encodeBytes converts it to the requested encoding, then each byte is
 * copied or written as "%" with two hexadecimal digits. The choice falls on bytes, not characters,
 * so "é" in UTF-8 becomes "%C3%A9".
 */
#include "text/URLEncoding.h"

#include <memory>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace quor::URLEncoding {

namespace {
bool passesUnescaped(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    // These three pass, so a whole query string keeps its structure; inside a single value they
    // stay unescaped as well.
    case '&':
    case '=':
    case '?':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> encodeBytes(const std::string& text, const std::string& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(encoding.c_str(), &status), ucnv_close);
  if (U_FAILURE(status) || !conv) return std::nullopt;
  // A character the encoding lacks fails the whole conversion rather than turning into "?".
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const auto s = icu::UnicodeString::fromUTF8(text);
  // Four bytes per UTF-16 unit plus a reserve; should that not suffice, ICU reports an overflow
  // and the result is absent.
  std::string out(static_cast<std::size_t>(s.length()) * 4 + 16, '\0');
  const int32_t n =
      ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), s.getBuffer(), s.length(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}
}  // namespace

std::optional<std::string> urlEncodeUsingEncoding(const std::string& text, const std::string& encoding) {
  const auto bytes = encodeBytes(text, encoding);
  if (!bytes) return std::nullopt;
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes->size() * 3);
  for (const char ch : *bytes) {
    // Without the unsigned type, bytes from 0x80 up could be negative and index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (passesUnescaped(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace quor::URLEncoding
