#pragma once

#include "platform/http/HTTPRequestSerializer.h"

namespace quor::platform {

// The JSON request encoder: parameters of methods other than GET, HEAD and DELETE travel as a
// JSON text body with "Content-Type: application/json; charset=utf-8" (unless a content type
// is already set).
class JSONRequestSerializer : public HTTPRequestSerializer {
 public:
  static std::shared_ptr<JSONRequestSerializer> serializer();

  std::optional<URLRequest> requestBySerializingRequest(const URLRequest& request, const nlohmann::json& parameters,
                                                        std::optional<Error>* error = nullptr) const override;
};

}  // namespace quor::platform
