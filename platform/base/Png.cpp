#include "platform/base/Png.h"

#include <png.h>

#include <cstring>

namespace quor::platform {

namespace {
// Refuse absurd sizes before allocating (a hostile header can claim 2^31 x 2^31).
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
}  // namespace

std::optional<Bitmap> Png::decode(std::string_view bytes, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  auto failed = [&]() -> std::optional<Bitmap> {
    if (error) *error = image.message[0] ? image.message : "not a PNG image";
    png_image_free(&image);
    return std::nullopt;
  };
  if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return failed();
  if (static_cast<std::uint64_t>(image.width) * image.height > kMaxPixels) {
    std::strcpy(image.message, "image too large");
    return failed();
  }
  image.format = PNG_FORMAT_RGBA;
  Bitmap out;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return failed();
  png_image_free(&image);
  return out;
}

std::optional<std::string> Png::encode(const Bitmap& img) {
  if (img.width == 0 || img.height == 0 || static_cast<std::uint64_t>(img.width) * img.height > kMaxPixels ||
      img.rgba.size() != static_cast<std::uint64_t>(img.width) * img.height * 4) {
    return std::nullopt;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = img.width;
  image.height = img.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr)) return std::nullopt;
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgba.data(), 0, nullptr)) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace quor::platform
