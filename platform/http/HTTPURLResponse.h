#pragma once

#include <optional>
#include <string>

#include "platform/http/HTTPHeaderFields.h"

namespace quor::platform {

// The head of an HTTP reply: final address (after redirects), status and headers.
class HTTPURLResponse {
 public:
  HTTPURLResponse(std::string url, long statusCode, HTTPHeaderFields headers);

  const std::string& url() const { return url_; }
  long statusCode() const { return status_; }
  const HTTPHeaderFields& allHeaderFields() const { return headers_; }
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
  // The media type of "Content-Type", lower case, without parameters ("application/json");
  // empty when the reply has none.
  const std::string& mimeType() const { return mimeType_; }
  // The "charset" parameter of "Content-Type", when present.
  const std::optional<std::string>& textEncodingName() const { return charset_; }

 private:
  std::string url_;
  long status_;
  HTTPHeaderFields headers_;
  std::string mimeType_;
  std::optional<std::string> charset_;
};

}  // namespace quor::platform
