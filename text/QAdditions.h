#pragma once

#include <optional>
#include <string>

// Text helpers: blank tests, containment, percent-escape decoding and digits.
namespace quor::QAdditions {

// True for an absent or empty text and for one made only of whitespace and line breaks.
bool isStringEmptyOrWhitespace(const std::optional<std::string>& text);

// Exact containment; false for an empty or absent argument.
bool containsString(const std::string& receiver, const std::optional<std::string>& text);
// The same ignoring letter case.
bool containsStringCaseInsensitive(const std::string& receiver, const std::optional<std::string>& text);

// Decodes the upper-case escapes of the URL reserved characters (%21 ... %5D) in `text`; every
// other escape (%25, %20, lower-case forms) is left alone.
std::optional<std::string> stringByReplacingPercentEncodingForReservedCharacter(const std::optional<std::string>& text);

// The decimal digits of the text, in order.
std::string getPlainNumberFromFormatedString(const std::optional<std::string>& text);

// True when the text holds nothing but decimal digits (the empty text included); false when absent.
bool isAllDigits(const std::optional<std::string>& text);

}  // namespace quor::QAdditions
