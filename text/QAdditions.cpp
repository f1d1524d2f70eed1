/*
 * Text tests and conversions on UTF-8 strings, each taking an optional text so that an absent one
 * has a defined answer. The blank and digit tests share one walk over code points; containment,
 * unescaping and digit extraction work on bytes. Nothing here keeps state.
 */
#include "text/QAdditions.h"

#include <unicode/unistr.h>

#include "text/UnicodeText.h"

namespace quor::QAdditions {

namespace {
// An empty text passes without calling `pred`. Stepping by code point judges a surrogate pair
// once, as one character.
template <typename F>
bool allCodePoints(const std::string& text, F&& pred) {
  const auto s = icu::UnicodeString::fromUTF8(text);
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
    if (!pred(static_cast<char32_t>(s.char32At(i)))) return false;
  }
  return true;
}

// `from` must not be empty. The search resumes after the inserted text, so a replacement is not
// scanned again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}
}  // namespace

bool isStringEmptyOrWhitespace(const std::optional<std::string>& text) {
  if (!text || text->empty()) return true;
  return allCodePoints(*text, UnicodeText::isWhitespaceOrNewline);
}

bool containsString(const std::string& receiver, const std::optional<std::string>& text) {
  // An empty needle would be found at position 0 and count as contained.
  if (!text || text->empty()) return false;
  return receiver.find(*text) != std::string::npos;
}

bool containsStringCaseInsensitive(const std::string& receiver, const std::optional<std::string>& text) {
  if (!text || text->empty()) return false;
  return UnicodeText::caseFolded(receiver).find(UnicodeText::caseFolded(*text)) != std::string::npos;
}

std::optional<std::string> stringByReplacingPercentEncodingForReservedCharacter(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  static const char* const kEscapes[][2] = {
      {"%21", "!"}, {"%23", "#"}, {"%24", "$"}, {"%26", "&"}, {"%27", "'"}, {"%28", "("},
      {"%29", ")"}, {"%2A", "*"}, {"%2B", "+"}, {"%2C", ","}, {"%2F", "/"}, {"%3A", ":"},
      {"%3B", ";"}, {"%3D", "="}, {"%3F", "?"}, {"%40", "@"}, {"%5B", "["}, {"%5D", "]"},
  };
  std::string out = *text;
  // No replacement is a percent sign or a hex digit, so no pass creates an escape for a later one,
  // and the table's order does not matter.
  for (const auto& e : kEscapes) replaceAll(out, e[0], e[1]);
  return out;
}

// Digits are "0" to "9" only: the service reads numbers in them, and a digit of another script
// would pass a check yet reach it as a different number (or none).
std::string getPlainNumberFromFormatedString(const std::optional<std::string>& text) {
  if (!text) return {};
  std::string digits;
  // Filtering bytes is enough, as no byte of a multi-byte UTF-8 character is below 0x80: "(11)
  // 98-76" gives "119876".
  for (char c : *text)
    if (UnicodeText::isAsciiDigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

bool isAllDigits(const std::optional<std::string>& text) {
  if (!text) return false;
  return allCodePoints(*text, UnicodeText::isAsciiDigit);
}

}  // namespace quor::QAdditions
