/*
 * Turns PNG bytes into an image in stages: signature, header, size limits, then pixels. A failure
 * at any stage gives null, so a caller never sees a half-filled image.
 */
#include "platform/http/HTTPImage.h"

#include <png.h>

#include <cstring>

namespace quor::platform {

std::shared_ptr<const HTTPImage> HTTPImage::imageWithData(std::string data) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (data.size() < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0) return nullptr;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return nullptr;
  // Refuse absurd dimensions before allocating (a hostile header could ask for gigabytes).
  constexpr png_uint_32 kMaxSide = 16384;
  // At the limit, 16384 x 16384 x 4 bytes make 1 GiB, which still fits libpng's 32-bit size
  // arithmetic.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;
  std::shared_ptr<HTTPImage> result(new HTTPImage());
  result->rgba_.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result->rgba_.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  result->width_ = static_cast<int>(image.width);
  result->height_ = static_cast<int>(image.height);
  // Moved only now, because libpng reads from this buffer until the decoding has finished.
  result->data_ = std::move(data);
  return result;
}

}  // namespace quor::platform
