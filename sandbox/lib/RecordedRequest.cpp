/*
 * Reads a recorded request back for its callers: a header, a query parameter, or the body as JSON
 * or as a form. Each call works from the stored text and keeps no result.
 */
#include "sandbox/lib/RecordedRequest.h"

#include <strings.h>

#include "platform/base/AsciiText.h"
#include "platform/base/Json.h"

namespace quor::sandbox {

namespace {

std::string formDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // Both hex digits must be there, or the "%" stays as it is: "%41" gives 4 * 16 + 1 = 65,
      // "A", while "%4" and "%zz" come out unchanged.
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && platform::hexDigitValue(text[i + 1]) >= 0 &&
               platform::hexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(platform::hexDigitValue(text[i + 1]) * 16 + platform::hexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

std::optional<std::string> RecordedRequest::param(const std::string& name) const {
  // A name sent twice is in the multimap twice, and find() doesn't promise which of the two it
  // gives.
  auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

nlohmann::json RecordedRequest::jsonBody() const {
  // Bodies come from outside: a text nested past the limit reads as no JSON, and the value is
  // moved out, never copied (a copy recurses once per level).
  nlohmann::json value = platform::parseJsonText(body);
  if (value.is_discarded()) return nlohmann::json();
  return value;
}

std::map<std::string, std::string> RecordedRequest::formBody() const {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      if (eq == std::string::npos) {
        out[formDecode(pair)] = "";
      } else {
        // Decoding comes after splitting, so "a=1%262" keeps its "&" and gives "1&2". Only the
        // first "=" splits: "a=b=c" gives "b=c". For a repeated name the last value stays.
        out[formDecode(pair.substr(0, eq))] = formDecode(pair.substr(eq + 1));
      }
    }
    start = end + 1;
  }
  return out;
}

}  // namespace quor::sandbox
