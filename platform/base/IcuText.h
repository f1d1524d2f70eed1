#pragma once

#include <string>

#include <unicode/unistr.h>

namespace quor::platform {

// UTF-8 text to ICU's UTF-16 strings and back, for the classes that work through ICU.
inline icu::UnicodeString u16(const std::string& s) { return icu::UnicodeString::fromUTF8(s); }
inline std::string u8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace quor::platform
