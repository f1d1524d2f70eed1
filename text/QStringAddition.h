#pragma once

#include <string>

namespace quor::QStringAddition {

// Without leading and trailing spaces and tabs; line breaks stay.
std::string trimmedString(const std::string& text);

// MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string MD5(const std::string& text);

}  // namespace quor::QStringAddition
