/*
 * Each call converts the whole UTF-8 text to an ICU string, measures or edits it there in code
 * units, and converts the result back to UTF-8. Ranges are clamped before ICU sees them.
 */
#include "platform/base/Utf16.h"

#include <algorithm>
#include <climits>

#include <unicode/unistr.h>

#include "platform/base/IcuText.h"

namespace quor::platform {

namespace {
// Clamps (location, length) into a text of `size` units.
void clamp(size_t size, size_t& location, size_t& length) {
  // The location goes first so that `size - location` cannot wrap: with size 5, (9, 3) becomes (5,
  // 0).
  location = std::min(location, size);
  length = std::min(length, size - location);
}
int32_t i32(size_t v) { return static_cast<int32_t>(std::min<size_t>(v, INT32_MAX)); }
}  // namespace

size_t Utf16::length(const std::string& text) { return static_cast<size_t>(u16(text).length()); }

std::string Utf16::substring(const std::string& text, size_t location, size_t length) {
  auto s = u16(text);
  clamp(static_cast<size_t>(s.length()), location, length);
  // tempSubString shares the buffer of `s`, so it must be converted while `s` is alive.
  return u8(s.tempSubString(i32(location), i32(length)));
}

std::string Utf16::substringFrom(const std::string& text, size_t location) {
  return substring(text, location, SIZE_MAX);
}

std::string Utf16::substringTo(const std::string& text, size_t location) { return substring(text, 0, location); }

std::string Utf16::replaceRange(const std::string& text, size_t location, size_t length,
                                const std::string& replacement) {
  auto s = u16(text);
  clamp(static_cast<size_t>(s.length()), location, length);
  s.replace(i32(location), i32(length), u16(replacement));
  return u8(s);
}

}  // namespace quor::platform
