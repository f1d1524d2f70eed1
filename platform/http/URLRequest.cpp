/*
 * Passes header reads and writes to the shared header field helpers, which work on the request's
 * own map.
 */
#include "platform/http/URLRequest.h"

namespace quor::platform {

void URLRequest::setValue(const std::optional<std::string>& value, const std::string& field) {
  setHeaderField(headers_, value, field);
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
  return headerField(headers_, field);
}

}  // namespace quor::platform
