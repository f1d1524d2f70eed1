#pragma once

#include "platform/http/HTTPResponseSerializer.h"

namespace quor::platform {

// The JSON response parser: accepts "application/json", "text/json" and "text/javascript".
// An empty (or blank) body gives no body and no error; a body that is not JSON gives the JSON
// reader's error (kCocoaErrorDomain, 3840), never a crash.
class JSONResponseSerializer : public HTTPResponseSerializer {
 public:
  static std::shared_ptr<JSONResponseSerializer> serializer();
  JSONResponseSerializer();

  ResponseObject responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                           std::optional<Error>* error) const override;
};

}  // namespace quor::platform
