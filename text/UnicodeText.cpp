/*
 * Classifies single code points by their Unicode category and maps or trims whole texts,
 * converting from UTF-8 to UTF-16 and back around each operation. trimmed builds on the two
 * whitespace tests.
 */
#include "text/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace quor::UnicodeText {

namespace {
std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}
}  // namespace

// Tab is tested by itself because its category is control character, not space separator.
bool isWhitespace(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

bool isWhitespaceOrNewline(char32_t c) {
  if (isWhitespace(c)) return true;
  // These line breaks are control characters too, so the category test below would miss them.
  if ((c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
  const auto t = u_charType(static_cast<UChar32>(c));
  return t == U_LINE_SEPARATOR || t == U_PARAGRAPH_SEPARATOR;
}

bool isDecimalDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool isControl(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR; }

std::string upperCased(const std::string& text) {
  auto s = icu::UnicodeString::fromUTF8(text);
  // The root locale keeps the result independent of the device's language: "i" becomes "I" under
  // Turkish settings too.
  s.toUpper(icu::Locale::getRoot());
  return toUtf8(s);
}

std::string lowerCased(const std::string& text) {
  auto s = icu::UnicodeString::fromUTF8(text);
  s.toLower(icu::Locale::getRoot());
  return toUtf8(s);
}

std::string caseFolded(const std::string& text) {
  auto s = icu::UnicodeString::fromUTF8(text);
  // Folding is meant for comparison and can lengthen text: "ß" becomes "ss".
  s.foldCase();
  return toUtf8(s);
}

std::string trimmed(const std::string& text, bool newlines) {
  const auto s = icu::UnicodeString::fromUTF8(text);
  auto strip = [newlines](UChar32 c) {
    return newlines ? isWhitespaceOrNewline(static_cast<char32_t>(c)) : isWhitespace(static_cast<char32_t>(c));
  };
  int32_t start = 0;
  int32_t end = s.length();
  while (start < end && strip(s.char32At(start))) start = s.moveIndex32(start, 1);
  // Stops at start, so a text of blanks alone ends up empty. Moving by code point keeps surrogate
  // pairs whole.
  while (end > start) {
    const int32_t prev = s.moveIndex32(end, -1);
    if (!strip(s.char32At(prev))) break;
    end = prev;
  }
  return toUtf8(s.tempSubStringBetween(start, end));
}

}  // namespace quor::UnicodeText
