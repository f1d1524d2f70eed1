#include "platform/http/URLRequest.h"

namespace quor::platform {

void URLRequest::setValue(const std::optional<std::string>& value, const std::string& field) {
  if (!value) {
    headers_.erase(field);
    return;
  }
  auto it = headers_.find(field);
  if (it != headers_.end()) {
    it->second = *value;
  } else {
    headers_.emplace(field, *value);
  }
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
  auto it = headers_.find(field);
  if (it == headers_.end()) return std::nullopt;
  return it->second;
}

}  // namespace quor::platform
