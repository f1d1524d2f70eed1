#pragma once

#include <optional>
#include <string>

namespace quor::QStringAddition {

// Without leading and trailing spaces and tabs; line breaks stay.
std::string trimmedString(const std::string& text);

// Without leading and trailing blanks (line breaks too), ASCII letters in upper case: how brand
// and type codes are compared.
std::string trimmedUpper(const std::string& text);

// MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string MD5(const std::string& text);

}  // namespace quor::QStringAddition

namespace quor {

// Whether an optional text is there and not empty.
inline bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace quor
