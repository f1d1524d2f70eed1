/*
 * Turns a reply body into a bitmap in three steps: the inherited validation, a size check on the
 * PNG header alone, then the decode. The same side limit governs the last two steps.
 */
#include "platform/http/ImageResponseSerializer.h"

#include "platform/base/Png.h"
#include "platform/http/URLError.h"

namespace quor::platform {

std::shared_ptr<ImageResponseSerializer> ImageResponseSerializer::serializer() {
  return std::make_shared<ImageResponseSerializer>();
}

ImageResponseSerializer::ImageResponseSerializer() {
  setAcceptableContentTypes({"image/tiff", "image/jpeg", "image/gif", "image/png", "image/ico", "image/x-icon",
                             "image/bmp", "image/x-bmp", "image/x-xbitmap", "image/x-win-bitmap", "image/webp"});
}

ResponseObject ImageResponseSerializer::responseObjectForResponse(const HTTPURLResponse& response, std::string data,
                                                                  std::optional<Error>* error) const {
  if (!validateForParsing(response, data, error)) return {};
  // Only a longer side is refused: at the default limit 2048 passes and 2049 does not. A body
  // without a readable header size goes on to the decoder.
  if (auto claimed = Png::headerSize(data); claimed && (claimed->width > maxSide_ || claimed->height > maxSide_)) {
    // An error already recorded by the validation is kept.
    if (error && !*error) {
      *error = Error(kURLErrorDomain, kURLErrorDataLengthExceedsMaximum,
                     {{kLocalizedDescriptionKey, std::string("The picture is too large.")},
                      {kErrorFailingURLStringKey, response.url()}});
    }
    return {};
  }
  std::optional<Bitmap> image = Png::decode(data, nullptr, maxSide_);
  if (!image) return {};
  // The bytes are moved only now, because the decoder had to read them first.
  return ResponseObject::fromImage(std::move(*image), std::move(data));
}

}  // namespace quor::platform
