#pragma once

#include "platform/http/HTTPResponseSerializer.h"

namespace quor::platform {

// The JSON response parser: accepts "application/json", "text/json" and "text/javascript".
// An empty (or blank) body gives no body and no error; a body that is not JSON gives the JSON
// reader's error (kCocoaErrorDomain, 3840), never a crash; so does one nested deeper than
// kMaxJsonNestingDepth. Bodies are limited to kMaximumJSONBodyLength.
class JSONResponseSerializer : public HTTPResponseSerializer {
 public:
  // Service answers are a few kilobytes; the largest (card lists) stay far below this.
  static constexpr std::size_t kMaximumJSONBodyLength = 8u * 1024u * 1024u;

  static std::shared_ptr<JSONResponseSerializer> serializer();
  JSONResponseSerializer();

  ResponseObject responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                           std::optional<Error>* error) const override;
};

}  // namespace quor::platform
