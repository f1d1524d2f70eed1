#pragma once

#include <cstdint>

#include "platform/http/HTTPResponseSerializer.h"

namespace quor::platform {

// The image response parser: accepts the usual image media types; a PNG body becomes a decoded
// picture that keeps its raw bytes. A body that does not decode gives no body (and no error of
// its own), as the platform's image reader gives none. A picture whose header claims a side
// longer than maximumPictureSide() is refused before anything is decoded (-1103). Pictures are
// decoded off the transfer thread (see parsesOnTransferThread).
class ImageResponseSerializer : public HTTPResponseSerializer {
 public:
  // The pictures the library shows (card art, logos, header images, buttons) are at most a
  // screen wide at three pixels a point; nothing it shows needs a longer side than this.
  static constexpr std::uint32_t kDefaultMaximumPictureSide = 2048;

  static std::shared_ptr<ImageResponseSerializer> serializer();
  ImageResponseSerializer();

  std::uint32_t maximumPictureSide() const { return maxSide_; }
  void setMaximumPictureSide(std::uint32_t pixels) { maxSide_ = pixels; }

  // Decoding takes long next to a transfer: it never holds up the other requests.
  bool parsesOnTransferThread() const override { return false; }

  ResponseObject responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                           std::optional<Error>* error) const override;

 private:
  std::uint32_t maxSide_ = kDefaultMaximumPictureSide;
};

}  // namespace quor::platform
