/*
 * Guards the platform's scaling call; the negated comparisons also turn away NaN, which a test for
 * `<= 0` would let through.
 */
#include "text/ScaledImage.h"

namespace quor::ScaledImage {

std::shared_ptr<platform::Image> scaledImageWithImage(const std::shared_ptr<const platform::Image>& image,
                                                      platform::Size size) {
  if (!image || !(size.width > 0) || !(size.height > 0)) return nullptr;
  return image->scaledToSize(size, 0);
}

}  // namespace quor::ScaledImage
