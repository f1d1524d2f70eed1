#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/HTTPResponseSerializer.h"

namespace quor {

// One entry of a backend client's endpoint table.
class QEndpoint {
 public:
  // Header name to template value; an absent value is the null marker: the value is worked out
  // when the request is built (or, for a name without a rule, the header is left out).
  using HeaderTemplate = std::map<std::string, std::optional<std::string>>;

  QEndpoint() = default;
  // Reads "endpoint", "requestType", "authType", "serializerType", "requestHeaders" and
  // "ResponseSerializerType" (the text "image" for the image parser); a null or missing member
  // reads as 0 or none.
  static QEndpoint initWithEndPointWithDictionary(const nlohmann::json& entry);

  // True exactly when the header template names "dfpSessionId".
  bool requiresSessionId() const;

  std::string endpoint;
  std::int64_t serializerType = 0;
  std::int64_t requestType = 0;
  std::int64_t authType = 0;
  HeaderTemplate requestHeadersDictionary;
  std::shared_ptr<const platform::HTTPResponseSerializer> responseSerializer;
};

}  // namespace quor
