/*
 * Converts between PNG bytes and packed 8-bit RGBA bitmaps through libpng's simplified interface.
 * Decoding checks the size claimed by the header, lets libpng parse it, checks again and only then
 * allocates the pixels. Encoding validates the bitmap, then runs libpng twice.
 */
#include "platform/base/Png.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace quor::platform {

namespace {
// Refuse absurd sizes before allocating (a hostile header can claim 2^31 x 2^31).
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
}  // namespace

std::optional<Png::Size> Png::headerSize(std::string_view d) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 33 bytes cover the signature (8) and the whole IHDR chunk: length 4, type 4, data 13 and
  // checksum 4. The fixed offsets below therefore stay in bounds.
  if (d.size() < 33 || !std::equal(kSignature, kSignature + 8, reinterpret_cast<const unsigned char*>(d.data())))
    return std::nullopt;
  if (d.substr(12, 4) != "IHDR") return std::nullopt;
  auto be32 = [&](std::size_t at) {
    // Going through unsigned char stops bytes of 0x80 and above from being sign-extended into the
    // higher bits.
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
  };
  const Size size{be32(16), be32(20)};
  if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFF || size.height > 0x7FFFFFFF) return std::nullopt;
  return size;
}

std::optional<Bitmap> Png::decode(std::string_view bytes, std::string* error, std::uint32_t maxSide) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  auto failed = [&]() -> std::optional<Bitmap> {
    // libpng leaves its reason in the message; it is still blank when `bytes` is empty, as libpng
    // was not called.
    if (error) *error = image.message[0] ? image.message : "not a PNG image";
    png_image_free(&image);
    return std::nullopt;
  };
  // The header alone decides a picture too large: nothing is inflated for it.
  if (auto claimed = headerSize(bytes);
      claimed && (claimed->width > std::min(maxSide, kMaxSide) || claimed->height > std::min(maxSide, kMaxSide))) {
    std::strcpy(image.message, "image too large");
    return failed();
  }
  if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return failed();
  // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32. A picture of 8192
  // x 8192 has exactly kMaxPixels and passes.
  if (static_cast<std::uint64_t>(image.width) * image.height > kMaxPixels || image.width > std::min(maxSide, kMaxSide) ||
      image.height > std::min(maxSide, kMaxSide)) {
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
  // Only the pixel total is limited here, not the sides: 16384 x 4096 can be encoded, though
  // decode refuses a side that long.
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
  // With a null buffer libpng only computes the size needed; the second call writes the bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr)) return std::nullopt;
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgba.data(), 0, nullptr)) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace quor::platform
