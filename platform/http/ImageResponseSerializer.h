#pragma once

#include "platform/http/HTTPResponseSerializer.h"

namespace quor::platform {

// The image response parser: accepts the usual image media types; a PNG body becomes a decoded
// picture that keeps its raw bytes. A body that does not decode gives no body (and no error of
// its own), as the platform's image reader gives none.
class ImageResponseSerializer : public HTTPResponseSerializer {
 public:
  static std::shared_ptr<ImageResponseSerializer> serializer();
  ImageResponseSerializer();

  ResponseObject responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                           std::optional<Error>* error) const override;
};

}  // namespace quor::platform
