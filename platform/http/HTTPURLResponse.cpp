/*
 * Splits the Content-Type header into a media type and a charset once, in the constructor, so
 * their accessors only return stored values. Other headers are looked up when asked for.
 */
#include "platform/http/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>

#include "platform/base/AsciiText.h"

namespace quor::platform {

namespace {

// The lambda takes unsigned char because std::isspace is undefined for negative char values. A
// blank string is already emptied by the first erase.
std::string trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

}  // namespace

HTTPURLResponse::HTTPURLResponse(std::string url, long statusCode, HTTPHeaderFields headers)
    : url_(std::move(url)), status_(statusCode), headers_(std::move(headers)) {
  // Without this header the media type stays empty and the charset stays absent.
  auto it = headers_.find("Content-Type");
  if (it == headers_.end()) return;
  const std::string& value = it->second;
  std::size_t semi = value.find(';');
  // With no ';' found, semi is npos and substr takes the whole value.
  mimeType_ = asciiLower(trim(value.substr(0, semi)));
  // For example, Text/HTML; Charset="UTF-8" gives text/html, then utf-8. A later charset parameter
  // replaces an earlier one.
  while (semi != std::string::npos) {
    std::size_t next = value.find(';', semi + 1);
    std::string param = trim(value.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1));
    std::size_t eq = param.find('=');
    if (eq != std::string::npos && asciiLower(trim(param.substr(0, eq))) == "charset") {
      std::string v = trim(param.substr(eq + 1));
      // The size test stops a lone quote from counting as both the opening and closing one.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      charset_ = asciiLower(v);
    }
    semi = next;
  }
}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
  auto it = headers_.find(field);
  if (it == headers_.end()) return std::nullopt;
  return it->second;
}

}  // namespace quor::platform
