/*
 * Small text helpers that trim or hash a string and leave their argument unchanged.
 */
#include "text/QStringAddition.h"

#include "platform/base/AsciiText.h"
#include "platform/base/Md5.h"
#include "text/UnicodeText.h"

namespace quor::QStringAddition {

std::string trimmedString(const std::string& text) { return UnicodeText::trimmed(text, false); }

std::string MD5(const std::string& text) { return platform::Md5::hex(text); }

std::string trimmedUpper(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  // Blank-only text must return here, since substr throws when its start is npos. Blanks between
  // words are kept.
  if (begin == std::string::npos) return "";
  const auto end = text.find_last_not_of(" \t\r\n");
  return platform::asciiUpper(text.substr(begin, end - begin + 1));
}

}  // namespace quor::QStringAddition
