#pragma once

#include <string>

namespace quor::UnicodeText {

// Character classes and case mapping as the platform applies them to text, over ICU.
// Invalid UTF-8 reads as replacement characters.

// Space separators and tab.
bool isWhitespace(char32_t c);
// isWhitespace plus line and paragraph separators, U+000A to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// Decimal digits of any script.
bool isDecimalDigit(char32_t c);
// "0" to "9" only: what a digit rule takes (a postal code, a phone number, a CPF).
inline bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Control characters (C0, DEL and C1), the NUL byte among them.
bool isControl(char32_t c);

std::string upperCased(const std::string& text);
std::string lowerCased(const std::string& text);
std::string caseFolded(const std::string& text);

// Both ends stripped of whitespace (and line breaks when `newlines` is set).
std::string trimmed(const std::string& text, bool newlines);

}  // namespace quor::UnicodeText
