#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/http/ResponseObject.h"
#include "services/QSignInErrorMap.h"

// Readers of what the REST client hands a manager's blocks.
namespace quor::reply {

// The parsed body as a JSON object; an empty object when the reply had none or was not an object.
// A reference into the body: readers look at the answer without copying it.
inline const nlohmann::json& json(const platform::ResponseObject& body) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  if (body.isJSON() && body.json().is_object()) return body.json();
  return kEmpty;
}

inline long status(const std::shared_ptr<const platform::HTTPURLResponse>& response) {
  return response ? response->statusCode() : 0;
}

inline std::optional<std::string> header(const std::shared_ptr<const platform::HTTPURLResponse>& response,
                                         const std::string& name) {
  if (!response) return std::nullopt;
  return response->valueForHTTPHeaderField(name);
}

inline QSignInFailure failure(const std::shared_ptr<const platform::HTTPURLResponse>& response,
                              const platform::Error& error, const platform::ResponseObject& body) {
  return QSignInFailure{error.code(), status(response), json(body)};
}

}  // namespace quor::reply
