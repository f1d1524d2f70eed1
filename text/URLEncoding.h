#pragma once

#include <optional>
#include <string>

namespace quor::URLEncoding {

// Percent-escapes the text in the named encoding (an ICU converter name, "UTF-8" for most
// callers). Only letters, digits, "-", ".", "_", "~", "&", "=" and "?" pass unescaped. Absent
// when the text cannot be written in that encoding.
std::optional<std::string> urlEncodeUsingEncoding(const std::string& text, const std::string& encoding = "UTF-8");

}  // namespace quor::URLEncoding
